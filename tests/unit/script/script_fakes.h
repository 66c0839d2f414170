/*
 * Gives interpreter tests a scripted object and a game whose behaviour is plain bookkeeping. Most
 * requests end as a text line: FakeObject writes to a list the test lends it and FakeHost to its
 * own calls, so passing the host's calls to an object puts both in one sequence. What a script
 * reads back, such as variables, money, hit points and the input text, sits in public fields that
 * a test fills before a run and checks afterwards. AddMoney, AddPlayerHp and SetLightOn leave no
 * line, so their effect shows in the fields alone.
 */
#pragma once
// A small world and game for the interpreter: FakeObject and FakeHost implement the script host
// interfaces and write down what a script asked of them, as "Name args" lines in the order asked.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/math.h"
#include "script/script_host.h"
#include "script/variable.h"

namespace script_test {

class FakeObject : public IScriptObject {
 public:
  // The list is borrowed and must outlive the object. With the default null nothing is noted, but
  // the public fields still change.
  explicit FakeObject(std::string id = "", std::vector<std::string>* calls = nullptr)
      : id_(std::move(id)), calls_(calls) {}

  const std::string& GetUniqueId() const override { return id_; }
  CVariable& GetVariables() override { return variables; }
  void Kill() override {
    // Only the flag changes. The object stays usable, so a test can still look at it after the
    // script has killed it.
    killed = true;
    Note("Kill");
  }
  void SetDisplay(bool on) override {
    display = on;
    Note(std::string("SetDisplay ") + (on ? "true" : "false"));
  }
  void SetModel(const std::string& id) override { Note("SetModel " + id); }
  void Wait(std::int32_t frames) override { Note("Wait " + std::to_string(frames)); }
  void WaitClick() override { Note("WaitClick"); }
  void WaitTouch() override { Note("WaitTouch"); }
  void StartRotate(float speed, float max, const std::string& axis) override {
    Note("StartRotate " + Number(speed) + " " + Number(max) + " " + axis);
  }
  void StartMove(float speed, float max, const std::string& axis) override {
    Note("StartMove " + Number(speed) + " " + Number(max) + " " + axis);
  }
  void FacePlayer() override { Note("FacePlayer"); }
  bool IsLightObject() const override { return isLight; }
  bool IsLightOn() const override { return lightOn; }
  void SetLightOn(bool on) override { lightOn = on; }

  // "0.1", "-3", "90": floats as a person writes them.
  static std::string Number(float x) {
    // std::to_string writes six decimals: 0.1f gives "0.100000" and is cut to "0.1". For 90 the
    // cut stops at the point, leaving "90.", so the zero of the number itself survives and only
    // the point is removed next.
    std::string text = std::to_string(x);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }

  CVariable variables;
  bool killed = false;
  bool display = true;
  bool isLight = false;
  bool lightOn = false;

 private:
  // Calls are written "id: Call" so that a test sees which object was asked.
  void Note(const std::string& call) {
    if (calls_ != nullptr) calls_->push_back(id_ + ": " + call);
  }

  std::string id_;
  std::vector<std::string>* calls_;
};

class FakeHost : public IScriptHost {
 public:
  // Objects that op_other_object can find.
  void AddObject(FakeObject& object) { objects_[object.GetUniqueId()] = &object; }

  // An unknown id gives null. The id is the one the object had when it was added, and a second
  // object with the same id replaces the first.
  IScriptObject* FindObjectByUniqueId(const std::string& id) override {
    const auto found = objects_.find(id);
    return found != objects_.end() ? found->second : nullptr;
  }

  void AppendMessage(const std::string& line) override {
    // The newline closes each line, so appending "a" and then "b" gives "a\nb\n".
    if (record) message += line + "\n";
  }
  void ClearMessage() override { message.clear(); }
  void InitSelect(std::int32_t rows) override {
    // The old cells go first, so that GetSelectCount starts again from 0. Cells are kept even when
    // record is false, because scripts read their number back.
    cells.clear();
    Note("InitSelect " + std::to_string(rows));
  }
  void AddSelect(const std::string& caption, const std::string& id) override {
    cells.push_back(id);
    Note("AddSelect " + caption + " " + id);
  }
  void AddSelectWithCount(const std::string& caption, const std::string& id, std::int32_t count) override {
    cells.push_back(id);
    Note("AddSelectWithCount " + caption + " " + id + " " + std::to_string(count));
  }
  std::string GetDecidedSelectId() override { return decidedId; }
  std::int32_t GetSelectCount() override { return static_cast<std::int32_t>(cells.size()); }

  // The mode calls return at once: they write down the request and wait for nothing.
  void MessageWait() override { Mode("MessageWait"); }
  void DoSelect() override { Mode("DoSelect"); }
  void DoShop() override { Mode("DoShop"); }
  void GoMenu() override { Mode("GoMenu"); }
  void SavePoint() override { Mode("SavePoint"); }
  void Title() override { Mode("Title"); }
  void Ending() override { Mode("Ending"); }
  void TransitionIn() override { Mode("TransitionIn"); }
  void TransitionOut() override { Mode("TransitionOut"); }
  void WaitAll(std::int32_t frames) override { Mode("WaitAll " + std::to_string(frames)); }
  void OpenInputBox() override { Mode("OpenInputBox"); }
  void EnableControl() override {
    controlEnabled = true;
    Note("EnableControl");
  }
  void DisableControl() override {
    controlEnabled = false;
    Note("DisableControl");
  }
  void RequestSceneChange(const std::string& fileName, const Vector3& p, std::int32_t angleY) override {
    // A request reads like "RequestSceneChange field.txt 1.5,-2,3 90": file, position, then the
    // angle in whole numbers.
    Mode("RequestSceneChange " + fileName + " " + FakeObject::Number(p.x) + "," + FakeObject::Number(p.y) + "," +
         FakeObject::Number(p.z) + " " + std::to_string(angleY));
  }

  std::int32_t GetMoney() override { return money; }
  void AddMoney(std::int32_t amount) override {
    // The sum is taken in 64 bits and clamped before it is narrowed, so a huge amount ends at the
    // limit instead of overflowing: 0 + 2147483647 gives 9999, and 120 - 500 gives 0.
    const std::int64_t sum = static_cast<std::int64_t>(money) + amount;
    money = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, maxMoney));
  }
  void SetMoneyVisible(bool visible) override {
    moneyVisible = visible;
    Note(std::string("SetMoneyVisible ") + (visible ? "true" : "false"));
  }
  void AddPlayerHp(std::int32_t amount) override {
    // Same widening and clamp as for money: with the defaults 10 + 100 ends at 20.
    const std::int64_t sum = static_cast<std::int64_t>(hp) + amount;
    hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, maxHp));
  }
  void AddItem(const std::string& name, std::int32_t count) override {
    // A new name starts at 0. The count is not clamped, so taking 2 of a missing item leaves -2.
    std::int32_t& held = items[name];
    // Unsigned addition wraps where signed overflow would be undefined behaviour.
    held = static_cast<std::int32_t>(static_cast<std::uint32_t>(held) + static_cast<std::uint32_t>(count));
    Note("AddItem " + name + " " + std::to_string(count));
  }
  std::int32_t GetItemCount(const std::string& name) override {
    // Uses find and not [], so asking for an item does not add it to items.
    const auto found = items.find(name);
    return found != items.end() ? found->second : 0;
  }
  void InitShop() override { Note("InitShop"); }
  void AddShopItem(const std::string& name) override { Note("AddShopItem " + name); }

  void SetInputBoxCaption(const std::string& caption) override { Note("SetInputBoxCaption " + caption); }
  void SetInputBoxValue(const std::string& value) override {
    inputText = value;
    Note("SetInputBoxValue " + value);
  }
  std::string GetInputBoxText() override { return inputText; }
  bool IsInputBoxCancelled() override { return inputCancelled; }
  void SetPlayerNameFromInputBox() override { Note("SetPlayerNameFromInputBox " + inputText); }

  bool LoadBgm(const std::string& fileName) override {
    // Noted before the result is returned, so a load that fails through bgmLoads shows up in calls
    // too.
    Note("LoadBgm " + fileName);
    return bgmLoads;
  }
  bool LoadBgmId(const std::string& id) override {
    Note("LoadBgmId " + id);
    return bgmLoads;
  }
  void PlayBgm() override { Note("PlayBgm"); }
  void StopBgm() override { Note("StopBgm"); }
  void StoreBgm() override { Note("StoreBgm"); }
  void PullOutBgm() override { Note("PullOutBgm"); }
  void PlaySound(const std::string& id) override {
    Note("PlaySound " + id);
    // Runs after the note, so the hook already finds this sound in calls. It is a plain function
    // pointer: a lambda with captures does not convert to it.
    if (onPlaySound) onPlaySound(id);
  }

  CVariable& GetGlobalVariables() override { return globals; }

  bool TakeEvent(const std::string& kind, const std::string& param) override {
    // Kind and param must both match exactly. One call uses up one event, so an event queued twice
    // can be taken twice.
    const auto found = std::find(events.begin(), events.end(), std::make_pair(kind, param));
    if (found == events.end()) return false;
    events.erase(found);
    return true;
  }

  // False: calls, modes and the message are not kept (a fuzzed loop would fill the memory).
  bool record = true;
  // What was asked, in order; mode changes also go to modes.
  std::vector<std::string> calls;
  std::vector<std::string> modes;
  std::string message;
  // Holds the ids in the order added, without the captions.
  std::vector<std::string> cells;
  std::string decidedId;
  bool controlEnabled = true;
  std::int32_t money = 0;
  // Must not be negative, since std::clamp needs its upper bound to be no less than the lower one.
  std::int32_t maxMoney = 9999;
  bool moneyVisible = false;
  std::int32_t hp = 10;
  std::int32_t maxHp = 20;
  std::map<std::string, std::int32_t> items;
  std::string inputText;
  bool inputCancelled = false;
  bool bgmLoads = true;
  void (*onPlaySound)(const std::string&) = nullptr;
  CVariable globals;
  std::vector<std::pair<std::string, std::string>> events;

 private:
  void Note(const std::string& call) {
    if (record) calls.push_back(call);
  }
  void Mode(const std::string& mode) {
    // Modes go into calls as well, which shows where they fell among the other requests.
    Note(mode);
    if (record) modes.push_back(mode);
  }

  // Borrowed pointers: an added object must live as long as lookups can return it.
  std::map<std::string, FakeObject*> objects_;
};

}  // namespace script_test
