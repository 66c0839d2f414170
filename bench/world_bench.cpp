// The world list per frame on the null device: the frame of N objects walking and colliding on
// a ground of 100,352 triangles (world/UpdateObjects/N), the pointer's pick through 500 objects
// (world/PickObject/500), the draw of 500 objects with the demo's effect (world/DrawObjects/500),
// and the load of a scene file of 500 records over 20 models already in the model table
// (world/LoadScene/500). The probes' benchmarks have twins that ask every object of the list
// (world/UpdateObjectsLinear/N, world/PickObjectLinear/500) instead of the world's index.
//
// The walking scene: 60% characters (spheres and capsules) that the benchmark pushes along their
// heading every frame and turns now and then, kept on a square that grows with N (about 16 square
// units per object), and 40% props (spheres, capsules, cylinders and boxes), on rolling ground
// whose collision mesh is built in code. Each frame every character falls, collides with the
// ground and its neighbours and casts its shadow ray. The other scenes are scenery with sphere
// colliders, a tenth of it transparent, and a tenth characters with round shadows, spread over a
// square in front of the camera; their small models are written once into a data root under the
// system's temporary folder.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "collision/collision_mesh.h"
#include "data/file_system.h"
#include "model/model_db.h"
#include "model/motion_controller.h"
#include "platform/null/null_backend.h"
#include "platform/services.h"
#include "render/image_table.h"
#include "render/shader.h"
#include "collision/round_shadow.h"
#include "world/motion_object.h"
#include "world/object_init_info.h"
#include "world/scene.h"
#include "world/static_objects.h"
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

// A unit cube on the ground (the file's z up), for the box colliders' collision meshes.
std::string Cube() {
  std::string text = Triangle();
  const std::string positions = "0 0 0 1 0 0 0 0 1";
  text.replace(text.find(positions), positions.size(), "-0.5 -0.5 0 0.5 -0.5 0 0.5 0.5 0 -0.5 0.5 0 -0.5 -0.5 1 0.5 -0.5 1 0.5 0.5 1 -0.5 0.5 1");
  const std::string corners = "<p>0 0 0 1 0 1 2 0 2</p>";
  std::string p = "<p>";
  static const int kFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                    {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  for (const auto& f : kFaces) {
    for (int c : f) p += std::to_string(c) + " 0 0 ";
  }
  p += "</p>";
  text.replace(text.find(corners), corners.size(), p);
  return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The walking scene's characters and props, and the ground (whose mesh the object brings).
std::string WalkingModels() {
  return "begin\nid=walker\npath=tri.dae\ncollision_shape=sphere\nradius=0.4\npos=0,0.4,0\nheight=1.6\n"
         "regist_class_id=npc\nend\n"
         "begin\nid=runner\npath=tri.dae\ncollision_shape=capsule\nradius=0.35\npos=0,0.35,0\npos2=0,1.3,0\n"
         "height=1.6\nregist_class_id=npc\nend\n"
         "begin\nid=stone\npath=tri.dae\ncollision_shape=sphere\nradius=0.6\npos=0,0.3,0\nend\n"
         "begin\nid=post\npath=tri.dae\ncollision_shape=capsule\nradius=0.3\npos=0,0.3,0\npos2=0,1.5,0\nend\n"
         "begin\nid=pillar\npath=tri.dae\ncollision_shape=cylinder\nradius=0.5\npos2=0,3,0\nend\n"
         "begin\nid=crate\npath=cube.dae\ncollision_shape=box\nend\n"
         "begin\nid=ground\npath=tri.dae\ncollision_shape=mesh\nend\n";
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
                  WalkingModels() + SceneModels());
    WriteFile(root / "model" / "cube.dae", Cube());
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
    ready = ModelDBCntr::Get().Load(nullptr, &meshes) && GetImageDBMgr().Load(&device) && ShaderMgr::Get().Init(device, "Lambert.fx");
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

  CCollisionMeshFactory meshes;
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

// Rolling ground over a square of 200 units: 224 x 224 cells of two faces, facing up.
float GroundHeight(float x, float z) { return 0.5f * std::sin(0.15f * x) * std::cos(0.12f * z); }

const CollisionMesh& GroundMesh() {
  static const CollisionMesh mesh = [] {
    constexpr int kCells = 224;
    constexpr float kHalf = 100.0f;
    constexpr float kStep = 2.0f * kHalf / kCells;
    CollisionMesh m;
    m.Reserve(2 * kCells * kCells);
    for (int i = 0; i < kCells; ++i) {
      for (int j = 0; j < kCells; ++j) {
        const float x0 = -kHalf + kStep * static_cast<float>(i), x1 = x0 + kStep;
        const float z0 = -kHalf + kStep * static_cast<float>(j), z1 = z0 + kStep;
        const Vector3 a{x0, GroundHeight(x0, z0), z0}, b{x1, GroundHeight(x1, z0), z0};
        const Vector3 c{x1, GroundHeight(x1, z1), z1}, d{x0, GroundHeight(x0, z1), z1};
        m.AddFace(a, d, c);
        m.AddFace(a, c, b);
      }
    }
    m.BuildIndex();
    return m;
  }();
  return mesh;
}

// The ground: scenery whose collision mesh is the one built above.
class Ground : public StaticObject {
 public:
  Ground(CWorld& world, const ObjectInitInfo& info) : StaticObject(world, info) {}
  const CollisionMesh* GetCollisionMesh() const override { return &GroundMesh(); }
};

// The walking scene of n objects and the walk of its characters.
class WalkingScene {
 public:
  WalkingScene(CWorld& world, int n) : random_(11) {
    half_ = 0.5f * std::sqrt(16.0f * static_cast<float>(n));
    ObjectInitInfo ground;
    ground.modelId = "ground";
    world.AddObject(std::make_unique<Ground>(world, ground));
    static const char* const kProps[] = {"stone", "post", "pillar", "crate"};
    for (int i = 0; i < n; ++i) {
      ObjectInitInfo info;
      const bool character = i % 5 < 3;  // 60%, spread through the list
      const Vector3 at = Somewhere();
      info.position = {at.x, at.y + (character ? 0.5f : 0.0f), at.z};
      info.modelId = character ? (i % 2 == 0 ? "walker" : "runner") : kProps[i % 4];
      std::unique_ptr<IObject> object = ObjectFactory::Create(world, info, character ? "npc" : "static");
      if (character) walkers_.push_back({static_cast<MotionObject*>(object.get()), 0});
      world.AddObject(std::move(object));
    }
    for (Walker& w : walkers_) w.object->Yaw(U(0.0f, 360.0f));
  }

  // Every character pushes on along its heading; now and then it turns, and at the edge of the
  // square it turns back towards the middle.
  void Step() {
    for (Walker& w : walkers_) {
      MotionObject& c = *w.object;
      if (--w.turnIn <= 0) {
        c.Yaw(U(-60.0f, 60.0f));
        w.turnIn = 30 + static_cast<int>(random_() % 90);
      }
      const Vector3 p = c.GetPosition();
      if (std::fabs(p.x) > half_ || std::fabs(p.z) > half_) {
        const Vector3 f = c.GetFront();
        if (f.x * p.x + f.z * p.z > 0.0f) c.Yaw(180.0f);
      }
      const Vector3 f = c.GetFront();
      c.GetDynamics().AddVelocity(kPush * f.x, 0.0f, kPush * f.z);
    }
  }

  // The mean distance walked per character since the last call, and the share standing on
  // something.
  void Measure(double& walked, double& onGround) {
    double distance = 0.0;
    int standing = 0;
    if (last_.size() != walkers_.size()) last_.assign(walkers_.size(), {});
    for (std::size_t i = 0; i < walkers_.size(); ++i) {
      const Vector3 p = walkers_[i].object->GetPosition();
      const Vector3 d{p.x - last_[i].x, 0.0f, p.z - last_[i].z};
      distance += Vec3Length(d);
      last_[i] = p;
      if (walkers_[i].object->IsOnGround()) ++standing;
    }
    walked = walkers_.empty() ? 0.0 : distance / static_cast<double>(walkers_.size());
    onGround = walkers_.empty() ? 0.0 : static_cast<double>(standing) / static_cast<double>(walkers_.size());
  }

 private:
  static constexpr float kPush = 0.03f;
  struct Walker {
    MotionObject* object;
    int turnIn;
  };
  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
  Vector3 Somewhere() {
    const float x = U(-half_, half_), z = U(-half_, half_);
    return {x, GroundHeight(x, z), z};
  }

  std::mt19937 random_;
  float half_ = 10.0f;
  std::vector<Walker> walkers_;
  std::vector<Vector3> last_;
};

void UpdateObjects(benchmark::State& state, WorldSearch search) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  GroundMesh();
  CWorld world(bench.shell);
  world.SetSearch(search);
  WalkingScene scene(world, static_cast<int>(state.range(0)));
  // The characters land and get going before the measured frames.
  for (int i = 0; i < 30; ++i) {
    scene.Step();
    world.UpdateObjects();
  }
  for (auto _ : state) {
    scene.Step();
    world.UpdateObjects();
  }
  // One more frame, to show that they walk and stand.
  double walked = 0.0, onGround = 0.0;
  scene.Measure(walked, onGround);
  scene.Step();
  world.UpdateObjects();
  scene.Measure(walked, onGround);
  state.counters["walked"] = walked;
  state.counters["onGround"] = onGround;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(UpdateObjects, Indexed, WorldSearch::Indexed)
    ->Name("world/UpdateObjects")->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UpdateObjects, Linear, WorldSearch::Linear)
    ->Name("world/UpdateObjectsLinear")->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void PickObject(benchmark::State& state, WorldSearch search) {
  WorldBench& bench = Bench();
  if (!Ready(bench, state)) return;
  CWorld world(bench.shell);
  world.SetSearch(search);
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
BENCHMARK_CAPTURE(PickObject, Indexed, WorldSearch::Indexed)->Name("world/PickObject")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PickObject, Linear, WorldSearch::Linear)
    ->Name("world/PickObjectLinear")->Arg(500)->Unit(benchmark::kMicrosecond);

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
