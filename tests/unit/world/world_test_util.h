#pragma once
// What the world's tests share: a fake shell that records what the world asks of the game
// (pointer moves, cursor kinds, screens opened, notices, sounds) and lets a test set key holds, the screen size, control and a
// device; a data root with a tiny model table made of one-triangle models; and a world made
// with the fake shell.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/event_log.h"
#include "model/model_db.h"
#include "model/frame.h"
#include "model/model_test_util.h"
#include "model/motion_controller.h"
#include "platform/null/null_backend.h"
#include "render/image_table.h"
#include "render/shader.h"
#include "script/script_mgr.h"
#include "world/motion_object.h"
#include "world/object_init_info.h"
#include "world/scene.h"
#include "world/static_objects.h"
#include "world/world_list.h"
#include "world/money.h"
#include "world/world_shell.h"
#include "test_support.h"

namespace world_test {

class FakeMotionContext : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string&) const override { return {}; }
  void PlaySound(const std::string& soundId) override { sounds.push_back(soundId); }
  std::vector<std::string> sounds;
};

class FakeWorldShell : public IWorldShell {
 public:
  IGraphicsDevice* GetDevice() const override { return device; }
  std::int32_t KeyHold(int key) const override {
    return key >= 0 && key < static_cast<int>(keyHolds.size()) ? keyHolds[static_cast<std::size_t>(key)] : 0;
  }
  std::int32_t ScreenWidth() const override { return screenWidth; }
  std::int32_t ScreenHeight() const override { return screenHeight; }
  platform::Point GetPointer() const override { return pointer; }
  void SetPointer(platform::Point p) override {
    pointer = p;
    pointerMoves.push_back(p);
  }
  bool IsControlEnabled() const override { return controlEnabled; }
  void SetCursorKind(std::int32_t kind) override { cursorKinds.push_back(kind); }
  IMotionContext& GetMotionContext() override { return motions; }
  void OpenMainMenu() override { ++mainMenus; }
  void StartGameOver() override { ++gameOvers; }
  CMoney& GetMoney() override { return money; }
  void PostEvent(const std::string& kind, const std::string& param) override {
    if (!param.empty()) events.push_back(kind + " " + param);
  }
  void PlaySound(const std::string& soundId) override { sounds.push_back(soundId); }

  // The last cursor kind set, or the value before any (-2: never set).
  std::int32_t LastCursorKind() const { return cursorKinds.empty() ? -2 : cursorKinds.back(); }

  IGraphicsDevice* device = nullptr;
  std::array<std::int32_t, 256> keyHolds{};
  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  platform::Point pointer;
  std::vector<platform::Point> pointerMoves;
  bool controlEnabled = true;
  std::vector<std::int32_t> cursorKinds;
  FakeMotionContext motions;
  int mainMenus = 0;
  int gameOvers = 0;
  CMoney money;
  std::vector<std::string> events;
  // The shell's sound effects (the motions' sound frames go to motions.sounds).
  std::vector<std::string> sounds;
};

// A one-triangle model document: corners (x, 0, 0), (x + 1, 0, 0) and (x, height, 0) in the
// game's axes (the file's y and z are swapped on loading). The x of its first vertex tells its
// draws apart from other models'.
inline std::string TriangleModel(float x, float height = 1.0f) {
  model_test::Doc doc;
  char positions[160];
  std::snprintf(positions, sizeof positions, "%g 0 0 %g 0 0 %g 0 %g", static_cast<double>(x),
                static_cast<double>(x + 1.0f), static_cast<double>(x), static_cast<double>(height));
  doc.positions = positions;
  return doc.Text();
}

// A construction record with the defaults and these values.
inline ObjectInitInfo Info(const std::string& modelId, const std::string& uniqueId = "",
                           const Vector3& position = {0, 0, 0}) {
  ObjectInitInfo info;
  info.modelId = modelId;
  info.uniqueId = uniqueId;
  info.position = position;
  return info;
}

// One record of the model table's text: id, path and any further key lines ("key=value\n").
struct ModelRecord {
  std::string id;
  std::string file;  // under model/, written by the fixture
  std::string document;
  std::string keys;
};

class WorldTest : public DataRootTest {
 protected:
  // The event log into the test's root, and its lines since then without their frame numbers.
  void OpenLog() {
    logPath_ = (root_ / "events.log").string();
    ASSERT_TRUE(EventLog::Get().Open(logPath_));
  }
  std::vector<std::string> LogLines() {
    EventLog::Get().Close();
    std::ifstream in(logPath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }
  std::string logPath_;

  void TearDown() override {
    world_.ClearObjects();
    world_.SetCommonScript(nullptr);
    EndShaderPass();
    DataRootTest::TearDown();
  }

  // Writes the models and the table, then loads it (without textures; collision meshes only with
  // a mesh factory).
  void LoadModels(const std::vector<ModelRecord>& records, const ICollisionMeshFactory* meshes = nullptr) {
    std::string table;
    for (const ModelRecord& r : records) {
      Write("model/" + r.file, r.document);
      std::string path = r.file;
      for (char& c : path) c = c == '/' ? '\\' : c;
      table += "begin\nid=" + r.id + "\npath=" + path + "\n" + r.keys + "end\n";
    }
    Write("basic_data/model_db.txt", table);
    ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr, meshes));
  }

  // Model "c": a two-bone skinned triangle whose frame table holds the characters' motions, each
  // three frames long at speed 1: idle, walk, walk_sideways and run loop; attack, damage and dead
  // play once, so they end at their second motion update (dead loops when deadLoops is set). The
  // keys go to its model-table record; the default radius of 5 keeps the speed limit out of the
  // way. CharacterModel writes the frame table and gives the record, to load with others.
  ModelRecord CharacterModel(const std::string& keys = "height=1\nradius=5\n", bool deadLoops = false) {
    model_test::Doc doc;
    doc.tail = model_test::SkeletonTail(model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0),
                                        model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0));
    std::string frames;
    int start = 1;
    for (const char* motion : {"idle", "walk", "walk_sideways", "run", "attack", "damage", "dead"}) {
      const std::string name = motion;
      const bool loops = name == "dead" ? deadLoops : name != "attack" && name != "damage";
      frames += "begin\nmotion_id=" + name + "\nrange=" + std::to_string(start) + "," + std::to_string(start + 2) +
                "\nspeed=1\nloop=" + (loops ? "true" : "false") + "\nend\n";
      start += 3;
    }
    Write("model/c/frame_info.txt", frames);
    return {"c", "c/c.dae", doc.Text(), keys};
  }
  void LoadCharacterModel(const std::string& keys = "height=1\nradius=5\n", bool deadLoops = false) {
    LoadModels({CharacterModel(keys, deadLoops)});
  }

  // The id of the motion the character plays.
  static std::string MotionOf(const MotionObject& character) {
    const CFrame* motion = character.GetMotionController().GetCurrentMotion();
    return motion != nullptr ? motion->motionId : std::string();
  }

  // The demo's effect on the null device, the world pass begun, and the round shadow's image, so
  // that models, shadows and outlines record their draws.
  void UseDevice() {
    Write("fxfile/Lambert.fx",
          testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" / "fxfile" / "Lambert.fx"));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
    Image image;
    image.width = 1;
    image.height = 1;
    image.rgba.assign(4, 255);
    Write("image/round_shadow.png", "bytes");
    static_cast<platform::NullBackend*>(platform::Get().backend)->images[ResolveDataPath(GetDataRoot() + "image/round_shadow.png")] =
        image;
    Write("basic_data/image_db.txt", "begin\nid=round_shadow\npath=image\\round_shadow.png\nend\n");
    ASSERT_TRUE(GetImageDBMgr().Load(&device_));
    ASSERT_TRUE(GetRoundShadow().Create(&device_));
    shell_.device = &device_;
    BeginWorldPass();
    device_.draws.clear();
  }

  // An object of the kind through the factory, added to the world; its address.
  IObject* Add(const std::string& kind, const ObjectInitInfo& info) {
    std::unique_ptr<IObject> object = ObjectFactory::Create(world_, info, kind);
    EXPECT_NE(object, nullptr) << kind << " " << info.modelId;
    IObject* raw = object.get();
    world_.AddObject(std::move(object));
    return raw;
  }

  platform::NullGraphicsDevice device_{640, 480};
  FakeWorldShell shell_;
  CWorld world_{shell_};
};

}  // namespace world_test
