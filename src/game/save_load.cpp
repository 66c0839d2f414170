/*
 * Moves a play-through between the running session and the slot files. Save gathers a header from
 * the player, the session and the clock, lets WriteSave turn everything into bytes and hands them
 * to the atomic writer. LoadGame first reads the file into a CSavedGame, then swaps in a fresh
 * session and builds the world, keeping the old session until the build has succeeded. File names
 * are Shift-JIS in memory and become UTF-8 for the disk and the event log, while reports keep
 * Shift-JIS. FillSlotList uses the same reader without targets, so it needs only the headers.
 */
#include "game/save_load.h"

#include <utility>

#include "data/atomic_write.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/report.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/input_box.h"
#include "game/play_timer.h"
#include "game/save_folder.h"
#include "game/scene_builder.h"
#include "game/select.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

// The most a header can take: two texts of the longest count and twelve numbers. A slot list
// reads no more than this of each file, however large it is.
constexpr std::size_t kMaxHeaderBytes = 2 * (2 + 0xFFFF) + 12 * 4;

// The save folder's path of a file, as a report shows it.
std::string ReportPath(const std::string& fileName) { return Utf8ToSjis(GetSaveFolder()) + fileName; }

void LogLine(const char* kind, const std::string& fileName, const char* result) {
  EventLog::Get().Write(kind, SjisToUtf8(fileName) + " " + result);
}

// What building a world changes outside the session: put back when the build fails.
struct SceneState {
  std::string scenePath;
  CSceneSettings settings;
  bool sceneScriptsActive = false;
  std::uint32_t playTimerStart = 0;
  std::int32_t playTimeBase = 0;

  static SceneState Take() {
    const GameContext& ctx = GetGameContext();
    SceneState state;
    state.scenePath = GetCurrentScenePath();
    state.settings = GetSceneSettings();
    state.sceneScriptsActive = ctx.sceneScriptsActive;
    state.playTimerStart = ctx.playTimerStart;
    state.playTimeBase = ctx.playTimeBase;
    return state;
  }
  void Restore() const {
    GameContext& ctx = GetGameContext();
    SetCurrentScenePath(scenePath);
    GetSceneSettings() = settings;
    // Comes after the assignment, so that the switches are applied from the restored settings and
    // not from those of the failed build.
    GetSceneSettings().ApplyLightSwitches();
    ctx.sceneScriptsActive = sceneScriptsActive;
    ctx.playTimerStart = playTimerStart;
    ctx.playTimeBase = playTimeBase;
  }
};

}  // namespace

std::string SaveFileName(int slot) { return "save" + std::to_string(slot) + ".txt"; }

bool CSavePlayer::Save(const std::string& fileName) {
  static const std::string kTag = "CSavePlayer::Save";
  GameSession& session = GetGameSession();
  const Player* player = session.world->GetPlayer();
  if (player == nullptr) {
    ReportFailure(ReportPath(fileName), kTag);
    LogLine("save", fileName, "failed");
    return false;
  }
  CLoadPlayerInfo header;
  const CStatusMgr& status = player->GetStatus();
  header.name = status.name;
  header.maxHp = status.maxHp;
  header.hp = status.hp;
  header.attack = status.attack;
  header.defence = status.defence;
  header.level = status.level;
  header.expToNext = status.expToNext;
  header.money = session.money.GetAmount();
  const Vector3 position = player->GetPosition();
  header.x = position.x;
  header.y = position.y;
  header.z = position.z;
  header.angle = SavedHeading(player->GetAngleY());
  header.sceneFileName = SavedSceneName(GetCurrentScenePath(), GetDataRoot());
  header.playTime = GetPlaySeconds();
  const std::string bytes = WriteSave(header, session.items, player->GetEquip(), session.globals);

  std::string error;
  // The starting value also covers a save folder that could not be made: the writer is then never
  // called, and the user gets the same file-open box as for a file that cannot be created.
  WriteResult result = WriteResult::CannotCreate;
  if (MakeSaveFolder()) result = WriteFileAtomically(GetSaveFolder(), SjisToUtf8(fileName), bytes, &error);
  if (result == WriteResult::Ok) {
    LogLine("save", fileName, "ok");
    return true;
  }
  if (result == WriteResult::CannotCreate) {
    ReportFileOpenError(ReportPath(fileName), kTag);
  } else {
    ReportFailure(ReportPath(fileName) + "\n" + error, kTag);
  }
  LogLine("save", fileName, "failed");
  return false;
}

bool CLoadPlayer::Load(const std::string& fileName, CLoadPlayerInfo& record) {
  const std::string& folder = GetSaveFolder();
  const std::string name = FindNameInFolder(folder, SjisToUtf8(fileName));
  if (name.empty()) return false;
  // Without targets ReadSave returns right after the play time, so the first 131122 bytes (two
  // texts of up to 65537 bytes with their counts, plus 48 for the numbers) are enough.
  const bool headerOnly = record.items == nullptr && record.equip == nullptr && record.variables == nullptr;
  std::string bytes;
  if (!ReadFileBytes(folder + name, bytes, headerOnly ? kMaxHeaderBytes : std::string::npos)) return false;
  ReadSave(bytes, record);
  return true;
}

// The record holds plain pointers into this same object, which is why copying is deleted: a copy's
// record would still fill the original. The equipment is owned by the unique_ptr, and the record
// only borrows it.
CSavedGame::CSavedGame() : equip(std::make_unique<CEquipMgr>()) {
  record.items = &items;
  record.equip = equip.get();
  record.variables = &globals;
}

bool LoadGame(const std::string& fileName) {
  auto saved = std::make_unique<CSavedGame>();
  if (!CLoadPlayer().Load(fileName, saved->record)) {
    LogLine("load", fileName, "missing");
    return false;
  }
  // Must be taken before the exchange and the build, while these values still describe the game
  // that a failure returns to.
  const SceneState before = SceneState::Take();
  auto fresh = std::make_unique<GameSession>();
  // The money limit is carried over from the old session. It has to be read before the exchange,
  // since GetGameSession gives the fresh session afterwards.
  fresh->money.SetMax(GetGameSession().money.GetMax());
  std::unique_ptr<GameSession> previous = ExchangeSession(std::move(fresh));
  CreateInputBox();
  if (!CSceneBuilder().BuildFromSave(*saved)) {
    // The fresh session goes; the game the load was started from is in force again, untouched.
    ExchangeSession(std::move(previous));
    before.Restore();
    LogLine("load", fileName, "failed");
    return false;
  }
  GameSession& session = GetGameSession();
  for (const CItem& item : saved->items.Items()) session.items.AddItem(item.name, item.count);
  // Replaces the whole set, so anything the build left in the globals gives way to the saved
  // values; the items above are added to what the session already holds.
  session.globals = saved->globals;
  // The old session ends here, before play starts. Callers must not use references into it once
  // LoadGame has returned true.
  previous.reset();
  LogLine("load", fileName, "ok");
  StartPlay();
  return true;
}

CSelectMgr& FillSlotList(SelectListId id) {
  static const std::string kNoData = "no data";
  CSelectMgr& list = SetUpSelectList(id);
  for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
    const std::string label = std::to_string(slot) + ":";
    const std::string fileName = SaveFileName(slot);
    // A new record for each slot keeps one file's values out of the next caption, and its null
    // targets make Load read the header only.
    CLoadPlayerInfo record;
    if (CLoadPlayer().Load(fileName, record)) {
      list.Add(label + record.Summary(), fileName);
    } else {
      // An empty slot still carries its file name as id, so that it can be chosen as the place for
      // a first save.
      list.Add(label + kNoData, fileName);
    }
  }
  return list;
}
