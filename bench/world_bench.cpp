// The world list per frame on the null device: the update of a static scene without input
// (world/UpdateObjects/N), the pointer's pick through 500 objects (world/PickObject/500), the
// draw of 500 objects with the demo's effect (world/DrawObjects/500), and the load of a scene
// file of 500 records over 20 models already in the model table (world/LoadScene/500). The
// scene is scenery with sphere colliders, a tenth of it transparent, and a tenth characters with round shadows,
// spread over a square in front of the camera; its one-triangle models are written once into a
// data root under the system's temporary folder.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "data/file_system.h"
#include "model/model_db.h"
#include "model/motion_controller.h"
#include "platform/null/null_backend.h"
#include "platform/services.h"
#include "render/image_table.h"
#include "render/shader.h"
#include "collision/round_shadow.h"
#include "world/object_init_info.h"
#include "world/scene.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// A one-triangle COLLADA document, one unit tall.
std::string Triangle() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA>\n"
         "  <library_effects>\n    <effect id=\"A-effect\">\n      <profile_COMMON>\n        <technique sid=\"common\">\n"
         "          <lambert>\n            <emission>\n              <color sid=\"emission\">0 0 0 1</color>\n"
         "            </emission>\n            <diffuse>\n              <color sid=\"diffuse\">0.5 0.5 0.5 1</color>\n"
         "            </diffuse>\n          </lambert>\n        </technique>\n      </profile_COMMON>\n    </effect>\n"
         "  </library_effects>\n  <library_materials>\n    <material id=\"A-material\" name=\"A\">\n"
         "      <instance_effect url=\"#x\"/>\n    </material>\n  </library_materials>\n"
         "  <library_geometries>\n    <geometry id=\"G\" name=\"G\">\n      <mesh>\n"
         "        <source id=\"G-positions\">\n          <float_array id=\"G-positions-array\">0 0 0 1 0 0 0 0 1</float_array>\n"
         "        </source>\n        <source id=\"G-normals\">\n          <float_array id=\"G-normals-array\">0 0 1</float_array>\n"
         "        </source>\n        <source id=\"G-map\">\n          <float_array id=\"G-map-array\">0 0 1 0 0 1</float_array>\n"
         "        </source>\n        <vertices id=\"G-vertices\">\n"
         "          <input semantic=\"POSITION\" source=\"#G-positions\"/>\n        </vertices>\n"
         "        <triangles material=\"m\" count=\"1\">\n"
         "          <input semantic=\"VERTEX\" source=\"#s\" offset=\"0\"/>\n"
         "          <input semantic=\"NORMAL\" source=\"#s\" offset=\"1\"/>\n"
         "          <input semantic=\"TEXCOORD\" source=\"#s\" offset=\"2\"/>\n"
         "          <p>0 0 0 1 0 1 2 0 2</p>\n        </triangles>\n"
         "      </mesh>\n    </geometry>\n  </library_geometries>\n</COLLADA>\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Twenty more models for the scene load: scenery of three collision shapes, characters and lights.
std::string SceneModels() {
  static const char* const kKinds[] = {"static", "static", "npc", "light"};
  static const char* const kShapes[] = {"sphere", "box", "capsule", "cylinder"};
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += "begin\nid=m" + std::to_string(i) + "\npath=tri.dae\nregist_class_id=" + kKinds[i % 4] +
            "\ncollision_shape=" + kShapes[i % 4] + "\nradius=0.4\npos=0,0.4,0\npos2=0,1.2,0\nend\n";
  }
  return text;
}

// A scene file of n object records over the twenty models, each with the keys a scene writes.
std::string SceneFile(int n) {
  std::string text = "begin\nentire_scene=true\nbgm_id=village\nscene_name=bench\nend\n";
  for (int i = 0; i < n; ++i) {
    const int x = i % 25 - 12;
    const int z = i / 25;
    text += "begin\nmodel_id=m" + std::to_string(i % 20) + "\nunique_id=obj" + std::to_string(i) + "\npos=" +
            std::to_string(x) + ".5,0," + std::to_string(z) + ".25\nangle=0,0.7071068,0,0.7071068\nscale=1,1,1\n"
            "enable=true\ndisplay=true\nlight_color=1,0.9,0.8,1\nattn_dist=8\nlight_power=0.7\nend\n";
  }
  return text + "eof\n";
}

// The data root, the tables, the effect and the device, set up once for every benchmark.
class WorldBench {
 public:
  WorldBench() {
    platform::InstallNull();
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "mahoroba-bench-world";
    WriteFile(root / "model" / "tri.dae", Triangle());
    WriteFile(root / "basic_data" / "model_db.txt",
              "begin\nid=rock\npath=tri.dae\ncollision_shape=sphere\nradius=0.5\nend\n"
              "begin\nid=glass\npath=tri.dae\ncollision_shape=sphere\nradius=0.5\ntransparent=true\nend\n"
              "begin\nid=villager\npath=tri.dae\ncollision_shape=sphere\nradius=0.5\nheight=1.6\nregist_class_id=npc\nend\n" +
                  SceneModels());
    WriteFile(root / "scene" / "bench.txt", SceneFile(500));
    WriteFile(root / "basic_data" / "image_db.txt", "begin\nid=round_shadow\npath=image\\round_shadow.png\nend\n");
    WriteFile(root / "image" / "round_shadow.png", "bytes");
    std::ifstream effect(std::filesystem::path(MAHOROBA_DEMO_DIR) / "fxfile" / "Lambert.fx", std::ios::binary);
    WriteFile(root / "fxfile" / "Lambert.fx", std::string(std::istreambuf_iterator<char>(effect), {}));
    SetDataRoot(root.string() + "/");
    Image white;
    white.width = 1;
    white.height = 1;
    white.rgba.assign(4, 255);
    static_cast<platform::NullBackend*>(platform::Get().backend)->images[ResolveDataPath(GetDataRoot() + "image/round_shadow.png")] =
        white;
    ready = ModelDBCntr::Get().Load(nullptr) && GetImageDBMgr().Load(&device) && ShaderMgr::Get().Init(device, "Lambert.fx");
    GetRoundShadow().Create(&device);
    device.SetTransform(TransformType::View, MatrixLookAtLH({0, 5, -10}, {0, 0, 20}, {0, 1, 0}));
    device.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 0.5f, 1000.0f));
    shell.device = &device;
  }

  // n objects over a square in front of the camera: every tenth transparent, every tenth (offset
  // by five) a character.
  void Fill(CWorld& world, int n) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> u(-20.0f, 20.0f);
    for (int i = 0; i < n; ++i) {
      ObjectInitInfo info;
      const char* kind = "static";
      info.modelId = "rock";
      if (i % 10 == 0) info.modelId = "glass";
      if (i % 10 == 5) {
        info.modelId = "villager";
        kind = "npc";
      }
      info.position = {u(random), 0.0f, u(random) + 25.0f};
      world.AddObject(ObjectFactory::Create(world, info, kind));
    }
  }

  platform::NullGraphicsDevice device{640, 480};
  CHeadlessShell shell;
  bool ready = false;
};

WorldBench& Bench() {
  static WorldBench bench;
  return bench;
}

bool Ready(const WorldBench& bench, benchmark::State& state) {
  if (!bench.ready) state.SkipWithError("the benchmark's data could not be loaded");
  return bench.ready;
}

void UpdateObjects(benchmark::State& state) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  CWorld world(bench.shell);
  bench.Fill(world, static_cast<int>(state.range(0)));
  for (auto _ : state) world.UpdateObjects();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UpdateObjects)->Name("world/UpdateObjects")->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void PickObject(benchmark::State& state) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  CWorld world(bench.shell);
  bench.Fill(world, static_cast<int>(state.range(0)));
  // Points spread over the screen, so that some rays hit and some miss.
  std::mt19937 random(7);
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < 64; ++i) points.emplace_back(static_cast<int>(random() % 640), static_cast<int>(random() % 480));
  std::size_t k = 0;
  for (auto _ : state) {
    const auto& [x, y] = points[k++ % points.size()];
    benchmark::DoNotOptimize(world.PickObject(x, y));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PickObject)->Name("world/PickObject")->Arg(500)->Unit(benchmark::kMicrosecond);

void DrawObjects(benchmark::State& state) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  CWorld world(bench.shell);
  bench.Fill(world, static_cast<int>(state.range(0)));
  world.UpdateObjects();  // the view depths
  BeginWorldPass();
  for (auto _ : state) {
    bench.device.draws.clear();  // the null device records every draw
    world.DrawObjects();
  }
  EndShaderPass();
  state.counters["draws"] = static_cast<double>(bench.device.draws.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DrawObjects)->Name("world/DrawObjects")->Arg(500)->Unit(benchmark::kMicrosecond);

// The models are loaded already; each pass reads the 500 records into an emptied world.
void LoadScene(benchmark::State& state) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  CWorld world(bench.shell);
  const std::string path = GetDataRoot() + "scene\\bench.txt";
  for (auto _ : state) {
    if (!CSceneLoader::Load(world, path)) {
      state.SkipWithError("the scene did not load");
      return;
    }
    state.PauseTiming();
    benchmark::DoNotOptimize(world.Objects().size());
    world.ClearObjects();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LoadScene)->Name("world/LoadScene")->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
