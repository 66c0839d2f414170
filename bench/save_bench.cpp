// Saves: a save of a play-through with 200 items and 1,000 global variables into a slot on this
// machine's disk, the file synced and renamed over the old one (game/Save), and the read of that
// file into a record with every target, the items added and the variables set (game/Load).
//
// The play-through is a session of its own with a player made directly (no model table), so
// nothing of the other benchmarks' tables is touched; the data root is theirs again after each.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/event_log.h"
#include "data/file_system.h"
#include "game/game_session.h"
#include "game/save_folder.h"
#include "game/save_load.h"
#include "platform/services.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

// The data root, the scene path and the save folder of the benchmark while it runs.
class SaveBenchScope {
 public:
  SaveBenchScope() : root_(GetDataRoot()), scene_(GetCurrentScenePath()) {
    platform::InstallNull();
    EventLog::Get().Close();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "mahoroba-bench-save";
    std::filesystem::create_directories(path / "save");
    SetDataRoot(path.string() + "/");
    ForgetSaveFolder();
    SetCurrentScenePath(GetDataRoot() + "scene\\village.txt");
  }
  ~SaveBenchScope() {
    SetCurrentScenePath(scene_);
    SetDataRoot(root_);
    ForgetSaveFolder();
  }

 private:
  std::string root_;
  std::string scene_;
};

// A fresh session whose player carries the benchmark's play-through.
void FillSession() {
  StartNewSession();
  GameSession& session = GetGameSession();
  ObjectInitInfo info;
  info.modelId = "hero";
  info.position = {12.5f, 0.0f, -40.25f};
  auto created = std::make_unique<Player>(*session.world, info);
  Player* player = created.get();
  session.world->AddObject(std::move(created));
  session.world->SetPlayer(player);
  player->GetStatus().name = "\x97\x45\x8e\xd2";  // 勇者
  for (int i = 0; i < 200; ++i) session.items.AddItem("item" + std::to_string(i), i % 9 + 1);
  player->GetEquip()->SetItem(0, "item0");
  for (int i = 0; i < 1000; ++i) session.globals.Set("g.flag" + std::to_string(i), i * 7);
}

void Save(benchmark::State& state) {
  SaveBenchScope scope;
  FillSession();
  for (auto _ : state) {
    if (!CSavePlayer().Save("save1.txt")) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(GetSaveFolder() + "save1.txt")));
}
BENCHMARK(Save)->Name("game/Save")->Unit(benchmark::kMillisecond)->UseRealTime();

void Load(benchmark::State& state) {
  SaveBenchScope scope;
  FillSession();
  if (!CSavePlayer().Save("save1.txt")) {
    state.SkipWithError("the save failed");
    return;
  }
  for (auto _ : state) {
    CSavedGame save;
    if (!CLoadPlayer().Load("save1.txt", save.record) || save.items.Size() != 200) {
      state.SkipWithError("the load failed");
      return;
    }
    benchmark::DoNotOptimize(save.globals.Values().size());
  }
}
BENCHMARK(Load)->Name("game/Load")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
