/*
 * Carries out the commands of scripts by passing them on to the session, the game context, the
 * screens and the sound tables. The class keeps no state of its own, so what one command leaves
 * for a later one lies in those places. Commands that open a screen or start a wait only switch
 * the mode and return; the result is fetched by a later call. A choice, for example, runs through
 * InitSelect, AddSelect for each row and DoSelect, and GetDecidedSelectId reads the answer once
 * UpdateChoice has returned to play.
 */
#include "game/script_host.h"

#include "data/file_system.h"
#include "data/report.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/input_box.h"
#include "game/message_window.h"
#include "game/save_screens.h"
#include "game/screens.h"
#include "game/select.h"
#include "game/shop.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "world/change_scene.h"
#include "world/motion_object.h"
#include "world/world_list.h"

namespace {

CSelectMgr& ScriptChoice() { return GetSelectList(SelectListId::ScriptChoice); }

// The select cursor and a mode that hands the frame over until it returns to play.
void EnterScreenMode(std::int32_t mode) {
  // Nothing is filled or set up here, so the list that the mode shows must be ready beforehand.
  GameContext& ctx = GetGameContext();
  ctx.cursorKind = 2;
  ctx.mode = mode;
}

}  // namespace

IScriptObject* CGameScriptHost::FindObjectByUniqueId(const std::string& uniqueId) {
  return GetGameSession().world->FindObjectByUniqueId(uniqueId);
}

void CGameScriptHost::AppendMessage(const std::string& line) { GetMessageWindow().AddLine(line); }

void CGameScriptHost::ClearMessage() { GetMessageWindow().Clear(); }

void CGameScriptHost::InitSelect(std::int32_t rows) {
  // Starts from the list's standard values and overrides them below. A rows of 0 or less goes
  // through unchanged, since Setup corrects it.
  SelectInfo info = MakeSelectInfo(SelectListId::ScriptChoice, rows);
  info.columns = 1;
  info.rows = rows;
  info.cellWidth = 250;
  info.cellHeight = 24;
  info.x = 100;
  info.y = 100;
  info.countOffset = 200;
  // A right click therefore cannot skip a script's choice: UpdateChoice leaves the mode on a
  // decision.
  info.cancelable = false;
  ScriptChoice().Setup(info);
}

// Adds beyond the grid are ignored: after InitSelect(2), a third AddSelect has no effect.
void CGameScriptHost::AddSelect(const std::string& caption, const std::string& id) { ScriptChoice().Add(caption, id); }

void CGameScriptHost::AddSelectWithCount(const std::string& caption, const std::string& id, std::int32_t count) {
  // A count of 0 is not drawn, so such a row looks like one from AddSelect.
  ScriptChoice().Add(caption, id, count);
}

// Still valid after UpdateChoice has cleared the list, because Clear keeps the last selection.
std::string CGameScriptHost::GetDecidedSelectId() { return ScriptChoice().GetSelectedId(); }

// Clear removes the cells, so this is 0 once the choice has been made; a script that needs the
// number has to ask before DoSelect.
std::int32_t CGameScriptHost::GetSelectCount() { return static_cast<std::int32_t>(ScriptChoice().Cells().size()); }

void CGameScriptHost::MessageWait() { BeginMessageWait(); }

void CGameScriptHost::DoSelect() { EnterScreenMode(ModeChoice); }

void CGameScriptHost::DoShop() { OpenShop(); }

void CGameScriptHost::GoMenu() { ::OpenMainMenu(); }

void CGameScriptHost::SavePoint() { OpenSavePoint(); }

void CGameScriptHost::Title() { EnterTitle(); }

// SetUpEnding starts only the music, so control, mode and cursor are set here. UpdateEndingScreen
// later leaves for the title on a fresh left click.
void CGameScriptHost::Ending() {
  GameContext& ctx = GetGameContext();
  ctx.controlEnabled = false;
  ctx.mode = ModeEnding;
  SetUpEnding();
  ctx.cursorKind = 2;
}

void CGameScriptHost::TransitionIn() { GetGameContext().mode = ModeTransitionIn; }

void CGameScriptHost::TransitionOut() { GetGameContext().mode = ModeTransitionOut; }

void CGameScriptHost::WaitAll(std::int32_t frames) {
  GameContext& ctx = GetGameContext();
  ctx.waitFrames = frames;
  ctx.mode = ModeWaitFrames;
}

// The leading :: is needed here and in EnableControl: without it the name would mean this method,
// which would call itself without end.
void CGameScriptHost::OpenInputBox() { ::OpenInputBox(); }

void CGameScriptHost::EnableControl() { ::EnableControl(); }

void CGameScriptHost::DisableControl() { GetGameContext().controlEnabled = false; }

void CGameScriptHost::RequestSceneChange(const std::string& fileName, const Vector3& position, std::int32_t angleY) {
  // Only hands over the request. ChangeSceneTo, which removes every object but the player, is not
  // called from within the script's command.
  GetChangeScene().Request(fileName, position, angleY);
}

std::int32_t CGameScriptHost::GetMoney() { return GetGameSession().money.GetAmount(); }

void CGameScriptHost::AddMoney(std::int32_t amount) { GetGameSession().money.Add(amount); }

void CGameScriptHost::SetMoneyVisible(bool visible) { GetGameContext().moneyVisible = visible; }

void CGameScriptHost::AddPlayerHp(std::int32_t amount) {
  if (Player* player = GetGameSession().world->GetPlayer()) player->GetStatus().AddHp(amount);
}

void CGameScriptHost::AddItem(const std::string& itemName, std::int32_t count) {
  GetGameSession().items.AddItem(itemName, count);
}

std::int32_t CGameScriptHost::GetItemCount(const std::string& itemName) {
  return GetGameSession().items.CountOf(itemName);
}

// Has to come before the AddShopItem calls of a new shop, or the goods of the previous one stay on
// the list.
void CGameScriptHost::InitShop() { GetGameSession().shopGoods.Clear(); }

void CGameScriptHost::AddShopItem(const std::string& itemName) { GetGameSession().shopGoods.AddItem(itemName, 1); }

void CGameScriptHost::SetInputBoxCaption(const std::string& caption) { SetInputCaption(caption); }

void CGameScriptHost::SetInputBoxValue(const std::string& value) { SetInputValue(value); }

std::string CGameScriptHost::GetInputBoxText() { return GetInputText(); }

bool CGameScriptHost::IsInputBoxCancelled() { return IsInputCancelled(); }

void CGameScriptHost::SetPlayerNameFromInputBox() {
  // Takes the text without looking at the cancel flag, so a script that wants to keep the old name
  // on a cancel checks IsInputBoxCancelled first.
  if (Player* player = GetGameSession().world->GetPlayer()) player->GetStatus().name = GetInputText();
}

bool CGameScriptHost::LoadBgm(const std::string& fileName) {
  if (fileName.empty()) {
    ReportFileOpenError(GamePathForReport(GetDataRoot() + "bgm\\"), "CDirectShow::LoadFile");
    return false;
  }
  return GetMusicPlayer().SetTrack(fileName);
}

bool CGameScriptHost::LoadBgmId(const std::string& musicId) {
  const std::string track = GetBGMDBMgr().Track(musicId);
  // An empty track stands for an unknown id and is caught here, before SetTrack would get an empty
  // file name.
  if (track.empty()) {
    ShowInfo(Utf8ToSjis("IDが存在しません:") + musicId, "CBGMDBMgr::Track");
    return false;
  }
  return GetMusicPlayer().SetTrack(track);
}

void CGameScriptHost::PlayBgm() { GetMusicPlayer().Play(); }

void CGameScriptHost::StopBgm() { GetMusicPlayer().Stop(); }

void CGameScriptHost::StoreBgm() { GetMusicPlayer().StoreTrack(); }

void CGameScriptHost::PullOutBgm() { GetMusicPlayer().PullOutTrack(); }

void CGameScriptHost::PlaySound(const std::string& soundId) { GetSoundDBMgr().Play(soundId); }

// The reference leads into the current session, so it must be fetched again after a new game has
// replaced that session.
CVariable& CGameScriptHost::GetGlobalVariables() { return GetGameSession().globals; }

bool CGameScriptHost::TakeEvent(const std::string& kind, const std::string& param) {
  return GetGameSession().eventBoard.TakeEvent(kind, param);
}

CGameScriptHost& GetGameScriptHost() {
  // Created on the first call and kept for the whole process; with no fields, it has nothing to
  // reset between games.
  static CGameScriptHost host;
  return host;
}
