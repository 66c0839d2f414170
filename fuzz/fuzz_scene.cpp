// Scene files: CSceneLoader::Load into a world on a shell without a device, over a model table of
// one-triangle models of every kind, then a lookup of every object by its unique id and the
// world's destruction (which announces each object to the scripts the objects carry).

#include <cstdint>
#include <string>

#include "harness.h"
#include "model/model_db.h"
#include "model/motion_controller.h"
#include "world/object.h"
#include "world/scene.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// One right triangle in the z = 0 plane. Each corner in the p list is a pair, position index at
// offset 0 and normal index at offset 1, so "0 0 1 0 2 0" reads as positions 0, 1 and 2, all with
// normal 0, which is (0, 0, 1).
constexpr const char* kTriangle =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA>\n  <library_effects>\n    <effect id=\"A-effect\">\n"
    "      <profile_COMMON>\n        <technique sid=\"common\">\n          <lambert>\n"
    "            <diffuse>\n              <color sid=\"diffuse\">0.5 0.25 0.125 1</color>\n            </diffuse>\n"
    "          </lambert>\n        </technique>\n      </profile_COMMON>\n    </effect>\n  </library_effects>\n"
    "  <library_materials>\n    <material id=\"A-material\" name=\"A\">\n      <instance_effect url=\"#x\"/>\n"
    "    </material>\n  </library_materials>\n  <library_geometries>\n    <geometry id=\"G\" name=\"G\">\n"
    "      <mesh>\n        <source id=\"G-positions\">\n"
    "          <float_array id=\"G-positions-array\">0 0 0 1 0 0 0 1 0</float_array>\n        </source>\n"
    "        <source id=\"G-normals\">\n          <float_array id=\"G-normals-array\">0 0 1</float_array>\n"
    "        </source>\n        <vertices id=\"G-vertices\">\n"
    "          <input semantic=\"POSITION\" source=\"#G-positions\"/>\n        </vertices>\n"
    "        <triangles material=\"m\" count=\"1\">\n          <input semantic=\"VERTEX\" source=\"#s\" offset=\"0\"/>\n"
    "          <input semantic=\"NORMAL\" source=\"#s\" offset=\"1\"/>\n          <p>0 0 1 0 2 0</p>\n"
    "        </triangles>\n      </mesh>\n    </geometry>\n  </library_geometries>\n</COLLADA>\n";

// Every record points at the same triangle file and differs only in class and collision shape;
// mark, hero and DM_WarpBox leave the shape out. The paths must match the model file written
// below.
constexpr const char* kModelTable =
    "begin\nmodel_id=rock\nregist_class_id=static\npath=t\\t.dae\ncollision_shape=mesh\nend\n"
    "begin\nmodel_id=lamp\nregist_class_id=light\npath=t\\t.dae\ncollision_shape=sphere\nend\n"
    "begin\nmodel_id=mark\nregist_class_id=null\npath=t\\t.dae\nend\n"
    "begin\nmodel_id=villager\nregist_class_id=npc\npath=t\\t.dae\ncollision_shape=capsule\nend\n"
    "begin\nmodel_id=hero\nregist_class_id=player\npath=t\\t.dae\nend\n"
    "begin\nmodel_id=DM_WarpBox\nregist_class_id=static\npath=t\\t.dae\nend\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static's initializer runs once per process, so these fixed files are written on the first
  // input only; later inputs replace just the scene file.
  static const bool written = [] {
    fuzz::WriteDataFile("model/t/t.dae", kTriangle);
    fuzz::WriteDataFile("basic_data/model_db.txt", kModelTable);
    fuzz::WriteDataFile("script/talk.txt", "click_wait\nmsg \"hello\"\nend\n");
    return true;
  }();
  (void)written;
  fuzz::ResetState();
  fuzz::WriteDataFile("scene/fuzz.txt", fuzz::Bytes(data, size));
  // Declared outside the reader so that it outlives the world, even when a fatal exit unwinds the
  // lambda.
  CHeadlessShell shell;
  fuzz::RunReader([&shell] {
    // The table is the same for every input, so a failed load is never the input's doing and traps
    // instead of returning.
    if (!ModelDBCntr::Get().Load(nullptr)) __builtin_trap();
    CWorld world(shell);
    if (!LoadSceneByName(world, "fuzz.txt")) return;
    for (const auto& object : world.Objects()) {
      // Any object found will do: two objects that share an id both pass, though the lookup may
      // give the same one for each.
      if (world.FindObjectByUniqueId(object->GetUniqueId()) == nullptr) __builtin_trap();
    }
    world.ClearObjects();
  });
  return 0;
}
