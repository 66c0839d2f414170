#pragma once
// The game's script host: what every script of the play-through acts through. It works on the
// game context and on the session in force at each call (its world, money, items and shop goods,
// message window, script choice list, input box, global variables, event board), so the one
// process-wide instance stays right across new games and loaded games. The modes it switches to
// are entered through the mode entry operations (game/game_mode.h); music goes through the music
// table and player, sounds through the sound table.
//
// File names that scripts give (scenes, music) are opened only under their folder of the data
// root through the data files' one open function, which resolves "." and "..", keeps a leading
// separator inside the folder and refuses whatever would leave the root; a refused name fails
// like a missing file.

#include "script/script_host.h"

class CGameScriptHost : public IScriptHost {
 public:
  IScriptObject* FindObjectByUniqueId(const std::string& uniqueId) override;

  void AppendMessage(const std::string& line) override;
  void ClearMessage() override;
  // The script choice list: 1 column, rows rows (1 for 0 or less), cells 250 x 24 from (100, 100)
  // (the list centres itself), count offset 200, not cancellable.
  void InitSelect(std::int32_t rows) override;
  void AddSelect(const std::string& caption, const std::string& id) override;
  void AddSelectWithCount(const std::string& caption, const std::string& id, std::int32_t count) override;
  std::string GetDecidedSelectId() override;
  std::int32_t GetSelectCount() override;

  // The select cursor, then the mode; the message wait shows no cursor image.
  void MessageWait() override;
  void DoSelect() override;
  void DoShop() override;
  void GoMenu() override;
  void SavePoint() override;
  void Title() override;
  // Control off, the ending screen (its music), the select cursor.
  void Ending() override;
  void TransitionIn() override;
  void TransitionOut() override;
  void WaitAll(std::int32_t frames) override;
  void OpenInputBox() override;
  void EnableControl() override;
  void DisableControl() override;
  void RequestSceneChange(const std::string& fileName, const Vector3& position, std::int32_t angleY) override;

  std::int32_t GetMoney() override;
  void AddMoney(std::int32_t amount) override;
  void SetMoneyVisible(bool visible) override;
  // Nothing while there is no player.
  void AddPlayerHp(std::int32_t amount) override;
  void AddItem(const std::string& itemName, std::int32_t count) override;
  std::int32_t GetItemCount(const std::string& itemName) override;
  void InitShop() override;
  void AddShopItem(const std::string& itemName) override;

  void SetInputBoxCaption(const std::string& caption) override;
  void SetInputBoxValue(const std::string& value) override;
  std::string GetInputBoxText() override;
  bool IsInputBoxCancelled() override;
  void SetPlayerNameFromInputBox() override;

  // The music player's SetTrack of the file; an empty name reports itself as a file that cannot
  // be opened ("bgm\" with nothing after it), since the script then ends on it.
  bool LoadBgm(const std::string& fileName) override;
  // The music table's track of the id, loaded as LoadBgm does. An id the table lacks (or an empty
  // one) shows "IDが存在しません:" + id captioned "CBGMDBMgr::Track", as the other tables report
  // a missing id, and gives false.
  bool LoadBgmId(const std::string& musicId) override;
  void PlayBgm() override;
  void StopBgm() override;
  void StoreBgm() override;
  void PullOutBgm() override;
  // An id the sound table lacks ends the process there, after its box.
  void PlaySound(const std::string& soundId) override;

  CVariable& GetGlobalVariables() override;
  bool TakeEvent(const std::string& kind, const std::string& param) override;
};

CGameScriptHost& GetGameScriptHost();
