#pragma once
// A data root with small item, character and sound tables for the RPG rules, the event log
// read back as lines, and a character that owns a status and an equipment.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/math.h"
#include "data/data_test_util.h"
#include "data/event_log.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "platform/null/null_audio.h"
#include "sound/sound_table.h"
#include "test_support.h"
#include "world/equipment.h"
#include "world/status.h"

namespace rules_test {

// One record of the item table; part is an equip_part word ("" for none).
inline std::string Item(const std::string& name, const std::string& part, int ap, int dp, int price,
                        const std::string& modelId = "") {
  std::string s = "begin\r\nname=" + name + "\r\n";
  if (!part.empty()) s += "equip_part=" + part + "\r\n";
  s += "ap=" + std::to_string(ap) + "\r\ndp=" + std::to_string(dp) + "\r\nprice=" + std::to_string(price) + "\r\n";
  if (!modelId.empty()) s += "model_id=" + modelId + "\r\n";
  return s + "end\r\n";
}

// One record of the character table ("hp" sets both the current and the maximum).
inline std::string Character(const std::string& id, int hp, int ap, int dp, const std::string& exp,
                             const std::string& gold) {
  return "begin\r\nid=" + id + "\r\nhp=" + std::to_string(hp) + "\r\nap=" + std::to_string(ap) +
         "\r\ndp=" + std::to_string(dp) + "\r\nexp=" + exp + "\r\ngold=" + gold + "\r\nend\r\n";
}

using Lines = std::vector<std::string>;

class RulesTest : public DataRootTest {
 protected:
  void LoadItems(const std::string& records) {
    Write("basic_data/item_db.txt", records + "eof\r\n");
    ASSERT_TRUE(GetItemDBMgr().Load());
  }
  void LoadCharacters(const std::string& records) {
    Write("basic_data/personal_db.txt", records + "eof\r\n");
    ASSERT_TRUE(GetPersonalDBMgr().Load());
  }
  // "level_up" is the only sound, so every play the null audio records is one of it.
  void LoadLevelUpSound() {
    Write("sound/level_up.wav", "-");
    Write("basic_data/sound_db.txt", "begin\r\nid=level_up\r\npath=level_up.wav\r\nend\r\neof\r\n");
    ASSERT_TRUE(GetSoundDBMgr().Load());
  }
  static platform::NullAudio& Audio() { return *static_cast<platform::NullAudio*>(platform::Get().audio); }

  void OpenLog() { ASSERT_TRUE(EventLog::Get().Open((root_ / "events.log").string())); }
  // The lines written since OpenLog; the log stays closed afterwards.
  Lines TakeLog() {
    EventLog::Get().Close();
    std::istringstream text(testing_support::ReadFile(root_ / "events.log"));
    Lines lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// A character whose equipment can be swapped, as loading a save swaps it.
class FakeOwner : public IStatusOwner {
 public:
  CEquipMgr* GetEquip() const override { return equip; }
  Vector3 GetPosition() const override { return {}; }
  float GetHeight() const override { return 0.0f; }
  Matrix GetWorldMatrix() const override { return {}; }
  bool FindBoneMatrix(const std::string&, Matrix&) const override { return false; }
  const std::string& GetPersonalId() const override { return id; }

  CEquipMgr* equip = nullptr;
  std::string id;
};

}  // namespace rules_test
