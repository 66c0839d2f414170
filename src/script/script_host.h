#pragma once
// What a running script may reach outside itself. The interpreter holds an IScriptHost and the
// objects it acts on as IScriptObject; world/ implements the objects and game/ the host, so the
// interpreter is tested against a small fake of each.

#include <cstdint>
#include <string>

#include "core/math.h"

class CVariable;

// A world object as scripts see it: the script's owner or its current object.
class IScriptObject {
 public:
  virtual ~IScriptObject() = default;
  virtual const std::string& GetUniqueId() const = 0;
  // The object's own variables (the "s." store).
  virtual CVariable& GetVariables() = 0;
  // Leaves the world at the next world update.
  virtual void Kill() = 0;
  virtual void SetDisplay(bool display) = 0;
  virtual void SetModel(const std::string& modelId) = 0;

  // Timed actions, carried out by the object's action manager in the following frames.
  virtual void Wait(std::int32_t frames) = 0;
  virtual void WaitClick() = 0;
  virtual void WaitTouch() = 0;
  // Turns or moves about / along the object's own axis ("x" right, "y" up, anything else front).
  virtual void StartRotate(float speed, float max, const std::string& axis) = 0;
  virtual void StartMove(float speed, float max, const std::string& axis) = 0;
  virtual void FacePlayer() = 0;

  // A light object's switch; objects that are no light have none.
  virtual bool IsLightObject() const { return false; }
  virtual bool IsLightOn() const { return false; }
  virtual void SetLightOn(bool) {}
};

// The world and the game, as scripts see them.
class IScriptHost {
 public:
  virtual ~IScriptHost() = default;

  // Objects.
  // The object with that unique id, or null when there is none.
  virtual IScriptObject* FindObjectByUniqueId(const std::string& uniqueId) = 0;

  // Messages and choices.
  virtual void AppendMessage(const std::string& line) = 0;
  virtual void ClearMessage() = 0;
  virtual void InitSelect(std::int32_t rows) = 0;
  virtual void AddSelect(const std::string& caption, const std::string& id) = 0;
  virtual void AddSelectWithCount(const std::string& caption, const std::string& id, std::int32_t count) = 0;
  // The id of the cell decided in the script's choice list.
  virtual std::string GetDecidedSelectId() = 0;
  // The number of cells in the script's choice list (a choice of none could never be decided).
  virtual std::int32_t GetSelectCount() = 0;

  // Modes; each hands the frame to another mode until it returns to play.
  virtual void MessageWait() = 0;
  virtual void DoSelect() = 0;
  virtual void DoShop() = 0;
  virtual void GoMenu() = 0;
  virtual void SavePoint() = 0;
  virtual void Title() = 0;
  virtual void Ending() = 0;
  virtual void TransitionIn() = 0;
  virtual void TransitionOut() = 0;
  virtual void WaitAll(std::int32_t frames) = 0;
  virtual void OpenInputBox() = 0;
  virtual void EnableControl() = 0;
  virtual void DisableControl() = 0;
  // Fills the scene-change request; the play mode carries it out after the world update.
  virtual void RequestSceneChange(const std::string& fileName, const Vector3& position, std::int32_t angleY) = 0;

  // Money, items and the shop.
  virtual std::int32_t GetMoney() = 0;
  // Adds and clamps to 0 ... the money limit.
  virtual void AddMoney(std::int32_t amount) = 0;
  virtual void SetMoneyVisible(bool visible) = 0;
  // Adds and clamps to 0 ... the player's maximum hit points.
  virtual void AddPlayerHp(std::int32_t amount) = 0;
  virtual void AddItem(const std::string& itemName, std::int32_t count) = 0;
  virtual std::int32_t GetItemCount(const std::string& itemName) = 0;
  virtual void InitShop() = 0;
  virtual void AddShopItem(const std::string& itemName) = 0;

  // The input box.
  virtual void SetInputBoxCaption(const std::string& caption) = 0;
  virtual void SetInputBoxValue(const std::string& value) = 0;
  virtual std::string GetInputBoxText() = 0;
  virtual bool IsInputBoxCancelled() = 0;
  // The player's status name := the input box's text.
  virtual void SetPlayerNameFromInputBox() = 0;

  // Music and sounds. A music file that cannot be loaded gives false after its report.
  virtual bool LoadBgm(const std::string& fileName) = 0;
  virtual bool LoadBgmId(const std::string& musicId) = 0;
  virtual void PlayBgm() = 0;
  virtual void StopBgm() = 0;
  virtual void StoreBgm() = 0;
  virtual void PullOutBgm() = 0;
  virtual void PlaySound(const std::string& soundId) = 0;

  // Variables of the play-through (the "g." store; emptied by a new game, saved with the game).
  virtual CVariable& GetGlobalVariables() = 0;

  // The event board: takes the first notice of exactly this kind and parameter.
  virtual bool TakeEvent(const std::string& kind, const std::string& param) = 0;
};
