/*
 * Answers the world's calls by passing them on to the game context, the platform's input, the
 * sound table or the session in force. The session is looked up on every call instead of being
 * stored, so after a session exchange the same shell instance works on the new session's money and
 * event board.
 */
#include "game/game_shell.h"

#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/screens.h"
#include "game/script_host.h"
#include "sound/sound_table.h"

IGraphicsDevice* CGameShell::GetDevice() const { return GetGameContext().device; }

std::int32_t CGameShell::KeyHold(int key) const {
  // A key outside 0 ... vk::Count - 1 reads as not held, which keeps the index inside keyHold.
  if (key < 0 || key >= vk::Count) return 0;
  return GetGameContext().keyHold[key];
}

std::int32_t CGameShell::ScreenWidth() const { return GetGameContext().screenWidth; }

std::int32_t CGameShell::ScreenHeight() const { return GetGameContext().screenHeight; }

platform::Point CGameShell::GetPointer() const { return platform::Get().input->GetCursorPos(); }

void CGameShell::SetPointer(platform::Point p) { platform::Get().input->SetCursorPos(p); }

bool CGameShell::IsControlEnabled() const { return GetGameContext().controlEnabled; }

void CGameShell::SetCursorKind(std::int32_t kind) { GetGameContext().cursorKind = kind; }

CGameShell& GetGameShell() {
  static CGameShell shell;
  return shell;
}

// The leading :: selects the free function; without it the method would call itself without end.
void CGameShell::OpenMainMenu() { ::OpenMainMenu(); }

void CGameShell::StartGameOver() {
  GameContext& ctx = GetGameContext();
  ctx.controlEnabled = false;
  ctx.cursorKind = 2;
  SetUpGameOver();
  ctx.mode = ModeGameOver;
}

CMoney& CGameShell::GetMoney() { return GetGameSession().money; }

void CGameShell::PostEvent(const std::string& kind, const std::string& param) {
  GetGameSession().eventBoard.PostEvent(kind, param);
}

void CGameShell::PlaySound(const std::string& soundId) { GetSoundDBMgr().Play(soundId); }

IScriptHost* CGameShell::GetScriptHost() { return &GetGameScriptHost(); }
