// COLLADA models: the loader, the skeleton, animation and skin readers (no device needed); a
// model that loads is also posed, skinned and turned into collision meshes, which index the
// arrays the load filled.

#include <cstdint>
#include <memory>
#include <string>

#include "collision/collision_mesh.h"
#include "harness.h"
#include "model/collada.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CCollisionMeshFactory meshes;
  fuzz::ResetState();
  fuzz::WriteDataFile("model/fuzz/model.dae", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    Collada model;
    if (!model.Load(fuzz::DataRoot() + "model\\fuzz\\model.dae")) return;
    model.CreateCollisionMesh(&meshes);
    model.CreateBoxCollisionMesh(&meshes);
    if (CBoneMgr* skeleton = model.GetBoneMgr()) skeleton->SetFrameRate(30);
    for (float frame : {0.0f, 1.0f, 2.5f, 1000.0f}) model.UpdateSkin(frame);
  });
  return 0;
}
