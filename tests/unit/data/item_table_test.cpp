/*
 * Checks how item_db.txt is parsed into item records and how those records are looked up by name.
 * Most cases write a small file of begin/end blocks under a temporary data root, load it into the
 * fixture's table, then examine the records directly or through the name-based getters. The later
 * cases cover a missing file, reloading and the shared table that a process reset empties. The
 * last one loads the demo's real data and checks that the starting items exist and fit the slots
 * they are put in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/item_table.h"
#include "data/sjis.h"
#include "data/start_data.h"
#include "data_test_util.h"

namespace {

class ItemTableTest : public DataRootTest {
 protected:
  // Each call rewrites the file and loads it into the same items_, so a reference to an earlier
  // record must not be used after the next call.
  const CItemDBMgr& LoadItems(const std::string& bytes) {
    Write("basic_data/item_db.txt", bytes);
    EXPECT_TRUE(items_.Load());
    return items_;
  }
  // The one record of a file that holds a single begin/end block.
  const CItemDB& LoadOne(const std::string& bytes) {
    // Static, so the reference returned for an empty table stays valid after the call. The checks
    // are EXPECT because ASSERT returns without a value and cannot be used in a function that has
    // a result.
    static const CItemDB kNone;
    LoadItems(bytes);
    EXPECT_EQ(items_.Records().size(), 1u) << bytes;
    return items_.Records().empty() ? kNone : items_.Records()[0];
  }

  CItemDBMgr items_;
};

struct KeyCase {
  const char* field;  // the field the key sets (two keys may share one)
  const char* line;
  std::function<bool(const CItemDB&)> isDefault;
  std::function<bool(const CItemDB&)> isSet;
};

// Each value differs from the default so that the change can be seen; dispose and sale start true
// and are therefore set to false. The keys id and name write one field, as do use and available.
const KeyCase kKeyCases[] = {
    {"name", "id=potion", [](auto& r) { return r.name.empty(); }, [](auto& r) { return r.name == "potion"; }},
    {"name", "name=potion", [](auto& r) { return r.name.empty(); }, [](auto& r) { return r.name == "potion"; }},
    {"modelId", "model_id=sword_model", [](auto& r) { return r.modelId.empty(); }, [](auto& r) { return r.modelId == "sword_model"; }},
    {"weaponType", "weapon_type=sword", [](auto& r) { return r.weaponType.empty(); }, [](auto& r) { return r.weaponType == "sword"; }},
    {"price", "price=120", [](auto& r) { return r.price == 0; }, [](auto& r) { return r.price == 120; }},
    {"ap", "ap=3", [](auto& r) { return r.ap == 0; }, [](auto& r) { return r.ap == 3; }},
    {"dp", "dp=-2", [](auto& r) { return r.dp == 0; }, [](auto& r) { return r.dp == -2; }},
    {"equipPart", "equip_part=body", [](auto& r) { return r.equipPart == 0; }, [](auto& r) { return r.equipPart == EquipBody; }},
    {"dispose", "dispose=false", [](auto& r) { return r.dispose; }, [](auto& r) { return !r.dispose; }},
    {"use", "use=true", [](auto& r) { return !r.use; }, [](auto& r) { return r.use; }},
    {"use", "available=true", [](auto& r) { return !r.use; }, [](auto& r) { return r.use; }},
    {"sale", "sale=false", [](auto& r) { return r.sale; }, [](auto& r) { return !r.sale; }},
};

}  // namespace

TEST_F(ItemTableTest, EveryKeyWithItsDefault) {
  // This refers into the table, so the defaults are read out before the second loop loads again.
  const CItemDB& fresh = LoadOne("begin\r\nend\r\neof\r\n");
  for (const KeyCase& k : kKeyCases) EXPECT_TRUE(k.isDefault(fresh)) << "default of " << k.line;
  for (const KeyCase& k : kKeyCases) {
    const CItemDB& r = LoadOne(std::string("begin\r\n") + k.line + "\r\nend\r\neof\r\n");
    EXPECT_TRUE(k.isSet(r)) << k.line;
    for (const KeyCase& other : kKeyCases) {
      // Keys sharing a field are skipped, since id=potion rightly changes what the name= line
      // checks. The std::string makes this a comparison of text, not of pointers.
      if (std::string(other.field) != k.field) {
        EXPECT_TRUE(other.isDefault(r)) << k.line << " changed " << other.line;
      }
    }
  }
}

TEST_F(ItemTableTest, ValuesOfARecord) {
  struct Case {
    const char* name;
    const char* lines;  // between begin and end
    std::function<bool(const CItemDB&)> check;
  };
  // A flag needs the exact word true; the other words tried here make it false, so dispose=True
  // turns off a flag that starts on. Numbers keep their leading digits: 12gold gives 12 and x
  // gives 0. An empty value writes nothing, so price= leaves the earlier 5.
  const Case cases[] = {
      {"id then name: the later line wins", "id=first\r\nname=second\r\n", [](auto& r) { return r.name == "second"; }},
      {"name then id: the later line wins", "name=first\r\nid=second\r\n", [](auto& r) { return r.name == "second"; }},
      {"use and available are one field", "use=true\r\navailable=false\r\n", [](auto& r) { return !r.use; }},
      {"available then use", "available=false\r\nuse=true\r\n", [](auto& r) { return r.use; }},
      {"True is not true", "use=True\r\ndispose=True\r\nsale=True\r\n",
       [](auto& r) { return !r.use && !r.dispose && !r.sale; }},
      {"1 and yes are not true", "use=1\r\nsale=yes\r\n", [](auto& r) { return !r.use && !r.sale; }},
      {"true with a trailing space is not true", "use=true \r\n", [](auto& r) { return !r.use; }},
      {"a number stops at its first non-digit", "price=12gold\r\nap=x\r\n", [](auto& r) { return r.price == 12 && r.ap == 0; }},
      {"keys are case-sensitive", "Price=5\r\nNAME=X\r\n", [](auto& r) { return r.price == 0 && r.name.empty(); }},
      {"spaces around '=' do not match", "price = 5\r\n", [](auto& r) { return r.price == 0; }},
      {"an empty value leaves the field", "name=potion\r\nname=\r\nprice=5\r\nprice=\r\n",
       [](auto& r) { return r.name == "potion" && r.price == 5; }},
      {"spaces inside a name are kept", "name=old  key\r\n", [](auto& r) { return r.name == "old  key"; }},
      {"an unknown equip word clears an earlier one", "equip_part=body\r\nequip_part=tail\r\n",
       [](auto& r) { return r.equipPart == 0; }},
      {"unknown keys are ignored", "colour=red\r\n; price=9\r\n", [](auto& r) { return r.price == 0; }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(LoadOne(std::string("begin\r\n") + c.lines + "end\r\neof\r\n"))) << c.name;
  }
}

TEST_F(ItemTableTest, EquipPartWords) {
  struct Case {
    const char* word;
    std::int32_t value;
  };
  // The values are bits. The word either_hand is 1 + 2 = 3, so it passes a test for one hand or
  // the other, while both_hands has a bit of its own, 4, and is not that sum.
  const Case cases[] = {
      {"right_hand", 1}, {"left_hand", 2}, {"either_hand", 3}, {"both_hands", 4}, {"body", 8},
      {"head", 16},      {"accessory", 32},
      // Anything else fits no slot.
      {"Body", 0}, {"both_hand", 0}, {"body ", 0}, {"8", 0}, {"right_hand,left_hand", 0}, {"accessory1", 0},
  };
  for (const Case& c : cases) {
    // The word is checked directly and then through a loaded file, so reading the line must not
    // trim it: "body " keeps its space and gives 0.
    EXPECT_EQ(EquipPartFromWord(c.word), c.value) << c.word;
    LoadItems(std::string("begin\r\nname=thing\r\nequip_part=") + c.word + "\r\nend\r\neof\r\n");
    EXPECT_EQ(items_.GetEquipPart("thing"), c.value) << c.word;
  }
  EXPECT_EQ(EquipEitherHand, EquipRightHand | EquipLeftHand);
}

TEST_F(ItemTableTest, LookupsOfPresentAndAbsentNames) {
  LoadItems(
      "begin\r\nname=sword\r\nmodel_id=sword_model\r\nweapon_type=blade\r\nprice=50\r\nap=3\r\ndp=1\r\n"
      "equip_part=either_hand\r\nuse=true\r\nend\r\n"
      "begin\r\nname=letter\r\ndispose=false\r\nsale=false\r\nend\r\n"
      "eof\r\n");
  ASSERT_EQ(items_.Records().size(), 2u);
  ASSERT_NE(items_.Find("sword"), nullptr);
  // Comparing addresses shows that Find returns the record in the table, not a copy.
  EXPECT_EQ(items_.Find("sword"), &items_.Records()[0]);
  EXPECT_EQ(items_.GetEquipPart("sword"), EquipEitherHand);
  EXPECT_EQ(items_.GetModelId("sword"), "sword_model");
  EXPECT_EQ(items_.GetWeaponType("sword"), "blade");
  EXPECT_EQ(items_.GetPrice("sword"), 50);
  EXPECT_EQ(items_.GetAttackBonus("sword"), 3);
  EXPECT_EQ(items_.GetDefenceBonus("sword"), 1);
  EXPECT_TRUE(items_.CanDispose("sword"));
  EXPECT_TRUE(items_.IsUsable("sword"));
  EXPECT_TRUE(items_.CanSell("sword"));
  EXPECT_FALSE(items_.CanDispose("letter"));
  EXPECT_FALSE(items_.IsUsable("letter"));
  EXPECT_FALSE(items_.CanSell("letter"));

  // Names are compared exactly: case, spaces and prefixes all miss. Absent names give 0, "" and
  // false, so an absent item can be neither discarded nor sold although a record's default allows it.
  for (const char* absent : {"Sword", "sword ", " sword", "swor", "swords", "nothing"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(items_.Find(absent), nullptr);
    EXPECT_EQ(items_.GetEquipPart(absent), 0);
    EXPECT_EQ(items_.GetModelId(absent), "");
    EXPECT_EQ(items_.GetWeaponType(absent), "");
    EXPECT_EQ(items_.GetPrice(absent), 0);
    EXPECT_EQ(items_.GetAttackBonus(absent), 0);
    EXPECT_EQ(items_.GetDefenceBonus(absent), 0);
    EXPECT_FALSE(items_.CanDispose(absent));
    EXPECT_FALSE(items_.IsUsable(absent));
    EXPECT_FALSE(items_.CanSell(absent));
  }
}

TEST_F(ItemTableTest, TheFirstOfTwoRecordsWithOneNameWins) {
  // Every value differs between the two records, through a key or a default, and the second gets
  // its name from id=, so a result mixed from both would show.
  LoadItems(
      "begin\r\nname=potion\r\nmodel_id=a\r\nweapon_type=a\r\nprice=10\r\nap=1\r\ndp=1\r\nequip_part=head\r\n"
      "use=true\r\nend\r\n"
      "begin\r\nid=potion\r\nmodel_id=b\r\nweapon_type=b\r\nprice=99\r\nap=9\r\ndp=9\r\nequip_part=body\r\n"
      "dispose=false\r\nsale=false\r\nend\r\n"
      "eof\r\n");
  // Both records stay in the table; it is the lookup that picks the first.
  ASSERT_EQ(items_.Records().size(), 2u);
  EXPECT_EQ(items_.Find("potion"), &items_.Records()[0]);
  EXPECT_EQ(items_.GetModelId("potion"), "a");
  EXPECT_EQ(items_.GetWeaponType("potion"), "a");
  EXPECT_EQ(items_.GetPrice("potion"), 10);
  EXPECT_EQ(items_.GetAttackBonus("potion"), 1);
  EXPECT_EQ(items_.GetDefenceBonus("potion"), 1);
  EXPECT_EQ(items_.GetEquipPart("potion"), EquipHead);
  EXPECT_TRUE(items_.IsUsable("potion"));
  EXPECT_TRUE(items_.CanDispose("potion"));
  EXPECT_TRUE(items_.CanSell("potion"));
}

TEST_F(ItemTableTest, AShiftJisNameIsFoundByItsExactBytes) {
  // ソード: 83 5C 81 5B 83 68, a second byte that is the backslash of ASCII.
  const std::string sword = Utf8ToSjis("ソード");
  // Pins the bytes first, since the 5C must pass through as part of the name. The four-byte prefix
  // tried below, 83 5C 81 5B, is two whole characters and still misses.
  ASSERT_EQ(sword, "\x83\x5C\x81\x5B\x83\x68");
  const std::string shield = Utf8ToSjis("木の盾");
  LoadItems("begin\r\nname=" + sword + "\r\nprice=7\r\nend\r\nbegin\r\nname=" + shield + "\r\nprice=8\r\nend\r\neof\r\n");
  EXPECT_EQ(items_.GetPrice(sword), 7);
  EXPECT_EQ(items_.GetPrice(shield), 8);
  EXPECT_EQ(items_.Find("ソード"), nullptr);  // the UTF-8 spelling is another name
  EXPECT_EQ(items_.Find(sword.substr(0, 4)), nullptr);
}

TEST_F(ItemTableTest, MissingFileReportsAndKeepsTheTable) {
  LoadItems("begin\r\nname=potion\r\nend\r\neof\r\n");
  // The file goes after a good load, so that there is a potion to keep. The failed load must leave
  // the old records, print one line and report through one box.
  std::filesystem::remove(root_ / "basic_data" / "item_db.txt");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(items_.Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CItemDBMgr::Load");
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\item_db.txt");
  EXPECT_NE(items_.Find("potion"), nullptr);
}

TEST_F(ItemTableTest, AReloadDropsTheEarlierRecordsAndTheProcessResetEmptiesTheTable) {
  LoadItems("begin\r\nname=potion\r\nend\r\neof\r\n");
  LoadItems("begin\r\nname=herb\r\nend\r\neof\r\n");
  EXPECT_EQ(items_.Find("potion"), nullptr);
  EXPECT_NE(items_.Find("herb"), nullptr);

  // This table is separate from items_ and reads the file as last written, with herb in it.
  ASSERT_TRUE(GetItemDBMgr().Load());
  EXPECT_NE(GetItemDBMgr().Find("herb"), nullptr);
  ResetProcessState();
  EXPECT_TRUE(GetItemDBMgr().Records().empty());
}

TEST(ItemTableDemo, HoldsEveryItemTheStartDataNamesInASlotItFits) {
  // There is no fixture here, so the test resets the process state itself, before setting the demo
  // root and again at the end.
  ResetProcessState();
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo/");
  CItemDBMgr items;
  ASSERT_TRUE(items.Load());
  CPlayerInitItem start;
  ASSERT_TRUE(start.Load());
  CPlayerInitEquip equip;
  ASSERT_TRUE(equip.Load());
  // With no entries the loop below would pass without checking anything. The count of equipped
  // slots serves the same purpose further down.
  ASSERT_FALSE(start.GetEntries().empty());
  for (const auto& entry : start.GetEntries()) {
    EXPECT_NE(items.Find(entry.itemId), nullptr) << SjisToUtf8(entry.itemId);
  }
  struct Slot {
    int slot;
    std::int32_t fits;  // equip-part bits accepted by the slot
  };
  // An item fits when it shares a bit with the slot. An either_hand item, 3, passes the right hand
  // (3 & 5 = 1) and the left (3 & 2 = 2); a both_hands item, 4, passes the right hand but not the
  // left.
  const Slot slots[] = {
      {CPlayerInitEquip::RightHand, EquipRightHand | EquipBothHands},
      {CPlayerInitEquip::LeftHand, EquipLeftHand},
      {CPlayerInitEquip::Body, EquipBody},
      {CPlayerInitEquip::Head, EquipHead},
      {CPlayerInitEquip::Accessory1, EquipAccessory},
      {CPlayerInitEquip::Accessory2, EquipAccessory},
  };
  int equipped = 0;
  for (const Slot& s : slots) {
    const std::string id = equip.GetItemId(s.slot);
    // A slot may start empty, which leaves no item to look up.
    if (id.empty()) continue;
    ++equipped;
    EXPECT_NE(items.Find(id), nullptr) << SjisToUtf8(id);
    EXPECT_NE(items.GetEquipPart(id) & s.fits, 0) << SjisToUtf8(id);
  }
  EXPECT_GT(equipped, 0);

  // A few records as the demo's menus and shop rely on them.
  EXPECT_TRUE(items.IsUsable(Utf8ToSjis("やくそう")));
  EXPECT_EQ(items.GetWeaponType(Utf8ToSjis("鉄の剣")), "sword");
  EXPECT_EQ(items.GetEquipPart(Utf8ToSjis("大きな斧")), EquipBothHands);
  EXPECT_FALSE(items.CanSell(Utf8ToSjis("村長の手紙")));
  EXPECT_FALSE(items.CanDispose(Utf8ToSjis("村長の手紙")));
  ResetProcessState();
}
