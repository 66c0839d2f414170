// Equipping from the inventory as the equipment window does, over a small item table: what each
// change takes off and puts back, with the items held overall unchanged, the attack and defence
// that follow, the slot masks, and the equipment's own slots.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/equip_rules.h"
#include "game/inventory.h"
#include "game/rules_test_util.h"
#include "game/select.h"
#include "model/model_db.h"
#include "world/equipment.h"
#include "world/status.h"

namespace {

using rules_test::FakeOwner;
using rules_test::Item;
using rules_test::Lines;

using Stacks = std::vector<std::pair<std::string, std::int32_t>>;
using Slots = std::array<std::string, EquipSlotCount>;

// Keeps the order of the inventory, so the comparisons below check where a stack stands as well as
// its count. An item that comes back from a slot as a new stack is expected after those already
// there.
Stacks StacksOf(const CItemMgr& items) {
  Stacks stacks;
  for (const CItem& item : items.Items()) stacks.emplace_back(item.name, item.count);
  return stacks;
}

// Reads the first EquipSlotCount slots and leaves out slots that AddSlot appended. Names are
// copied as they stand: a slot holding "" and one holding "----" compare as different, although
// both are empty.
Slots SlotsOf(const CEquipMgr& equip) {
  Slots slots;
  for (int i = 0; i < EquipSlotCount; ++i) slots[static_cast<std::size_t>(i)] = equip.GetItemName(i);
  return slots;
}

// Every item the character has, in the inventory or equipped; the empty-slot names are none.
std::map<std::string, std::int64_t> Holdings(const CEquipMgr& equip, const CItemMgr& items) {
  // A map ignores order and merges an item that is both worn and carried. One sword in the hand
  // and one in the inventory give 2, so moving either leaves the total alone.
  std::map<std::string, std::int64_t> held;
  for (const CItem& item : items.Items()) held[item.name] += item.count;
  for (int i = 0; i < equip.Count(); ++i) {
    const std::string name = equip.GetItemName(i);
    // Without both checks, emptying a slot with "----" would look like gaining an item of that
    // name.
    if (!name.empty() && name != kEmptySlotName) held[name] += 1;
  }
  return held;
}

class EquipRulesTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // Each row gives name, part, attack, defence and price, then a model id where there is one.
    // The attack bonuses of the hand items differ (5, 2, 12 and 0), so the totals below tell which
    // of them are worn.
    LoadItems(Item("sword", "either_hand", 5, 0, 100, "sword_model") + Item("dagger", "either_hand", 2, 0, 20) +
              Item("shield", "left_hand", 0, 3, 80) + Item("axe", "both_hands", 12, 0, 300) +
              Item("ring", "accessory", 1, 1, 50) + Item("mail", "body", 0, 7, 200) +
              Item("robe", "body", 0, 2, 30) + Item("helm", "head", 0, 1, 40) + Item("herb", "", 0, 0, 10));
  }
};

TEST_F(EquipRulesTest, EquippingMovesItemsBetweenInventoryAndSlots) {
  // Slots left out of a braced list are empty strings, so {} means nothing worn and {"sword"}
  // means a sword in the first slot alone.
  struct Case {
    const char* name;
    Stacks inventory;
    Slots equipped;
    // A plain integer, so that the cases can also pass -1 and EquipSlotCount.
    std::int32_t slot;
    std::string item;
    bool wantOk;
    Stacks wantInventory;
    Slots wantEquipped;
    // with base attack 10 and defence 4, before and after
    std::pair<int, int> attack, defence;
  };
  // The totals are the base plus the bonuses worn. An axe over sword and shield goes from 10 + 5 =
  // 15 to 10 + 12 = 22 in attack and from 4 + 3 = 7 to 4 in defence. When both hands come back,
  // the right hand's item is added first. For the same item again, one sword leaves the stack and
  // one returns, so the count stays 1.
  const Case cases[] = {
      {"a one-hander into an empty right hand", {{"sword", 1}, {"shield", 1}}, {}, SlotRightHand, "sword", true,
       {{"shield", 1}}, {"sword"}, {10, 15}, {4, 4}},
      {"a shield beside a sword", {{"shield", 1}}, {"sword"}, SlotLeftHand, "shield", true, {}, {"sword", "shield"},
       {15, 15}, {4, 7}},
      {"a one-hander takes the place of another", {{"dagger", 2}}, {"sword", "shield"}, SlotRightHand, "dagger",
       true, {{"dagger", 1}, {"sword", 1}}, {"dagger", "shield"}, {15, 12}, {7, 7}},
      {"the same item again", {{"sword", 1}}, {"sword"}, SlotRightHand, "sword", true, {{"sword", 1}}, {"sword"},
       {15, 15}, {4, 4}},
      {"an empty name empties the slot and returns its item", {{"herb", 2}}, {"sword", "shield"}, SlotLeftHand, "",
       true, {{"herb", 2}, {"shield", 1}}, {"sword", ""}, {15, 15}, {7, 4}},
      {"the empty-slot name empties it as well", {}, {"sword"}, SlotRightHand, "----", true, {{"sword", 1}},
       {"----"}, {15, 10}, {4, 4}},
      {"emptying an empty slot", {{"herb", 1}}, {}, SlotHead, "", true, {{"herb", 1}}, {}, {10, 10}, {4, 4}},
      {"a two-hander returns both hand items", {{"axe", 1}}, {"sword", "shield"}, SlotRightHand, "axe", true,
       {{"sword", 1}, {"shield", 1}}, {"axe", ""}, {15, 22}, {7, 4}},
      {"a one-hander while a two-hander is held empties both hands", {{"shield", 1}}, {"axe"}, SlotLeftHand,
       "shield", true, {{"axe", 1}}, {"", "shield"}, {22, 10}, {4, 7}},
      {"a one-hander into the right hand of a two-hander", {{"sword", 1}}, {"axe"}, SlotRightHand, "sword", true,
       {{"axe", 1}}, {"sword", ""}, {22, 15}, {4, 4}},
      {"a two-hander in the left hand counts too", {{"shield", 1}}, {"sword", "axe"}, SlotLeftHand, "shield", true,
       {{"sword", 1}, {"axe", 1}}, {"", "shield"}, {27, 10}, {4, 7}},
      {"a two-hander for a two-hander", {{"axe", 1}}, {"axe"}, SlotRightHand, "axe", true, {{"axe", 1}}, {"axe"},
       {22, 22}, {4, 4}},
      {"emptying the left hand beside a two-hander returns it", {}, {"axe"}, SlotLeftHand, "", true, {{"axe", 1}},
       {}, {22, 10}, {4, 4}},
      {"the body returns only its own item", {{"mail", 1}}, {"axe", "", "robe"}, SlotBody, "mail", true,
       {{"robe", 1}}, {"axe", "", "mail"}, {22, 22}, {6, 11}},
      {"a second ring leaves the first", {{"ring", 2}}, {"", "", "", "", "ring"}, SlotAccessory2, "ring", true,
       {{"ring", 1}}, {"", "", "", "", "ring", "ring"}, {11, 12}, {5, 6}},
      {"an item outside the item table adds nothing", {{"stick", 1}}, {"sword"}, SlotRightHand, "stick", true,
       {{"sword", 1}}, {"stick"}, {15, 10}, {4, 4}},
      {"a name not in the inventory is refused", {{"shield", 1}}, {"sword"}, SlotRightHand, "dagger", false,
       {{"shield", 1}}, {"sword"}, {15, 15}, {4, 4}},
      {"a slot out of range is refused", {{"sword", 1}}, {}, EquipSlotCount, "sword", false, {{"sword", 1}}, {},
       {10, 10}, {4, 4}},
      {"a negative slot is refused", {{"sword", 1}}, {}, -1, "sword", false, {{"sword", 1}}, {}, {10, 10}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemMgr items;
    // Added in the order listed, which is the order the expected stacks rely on.
    for (const auto& [name, count] : c.inventory) items.AddItem(name, count);
    CEquipMgr equip;
    for (int i = 0; i < EquipSlotCount; ++i) {
      // Wears the item directly, without taking it from the inventory or applying the hand rules.
      // That is how a case can start from a sword beside a two-hander in the left hand.
      if (!c.equipped[static_cast<std::size_t>(i)].empty()) equip.SetItem(i, c.equipped[static_cast<std::size_t>(i)]);
    }
    // The status reaches the equipment through its owner. The bonuses are read when asked for:
    // after the change GetAttack gives the new total with no call to refresh it.
    FakeOwner owner;
    owner.equip = &equip;
    CStatusMgr status(&owner, "nobody");
    status.attack = 10;
    status.defence = 4;
    // Checks the starting totals first, so that a wrong set-up is not taken for a wrong change. A
    // failure here ends the whole test, not just this case.
    ASSERT_EQ(status.GetAttack(), c.attack.first);
    ASSERT_EQ(status.GetDefence(), c.defence.first);
    const auto before = Holdings(equip, items);

    // A refusal returns false. The comparisons below still run for it and demand that inventory,
    // slots and totals are as they were.
    EXPECT_EQ(EquipFromInventory(equip, items, c.slot, c.item), c.wantOk);

    EXPECT_EQ(StacksOf(items), c.wantInventory);
    EXPECT_EQ(SlotsOf(equip), c.wantEquipped);
    // Nothing may be lost or doubled. With two daggers and a worn sword, one dagger goes into the
    // hand and the sword into the inventory: still two daggers and one sword.
    EXPECT_EQ(Holdings(equip, items), before);
    EXPECT_EQ(status.GetAttack(), c.attack.second);
    EXPECT_EQ(status.GetDefence(), c.defence.second);
  }
}

// The items are offered in inventory order, which is the order they are added in here.
TEST_F(EquipRulesTest, EachSlotOffersTheItemsOfItsMask) {
  CItemMgr items;
  for (const char* name : {"sword", "dagger", "shield", "axe", "ring", "mail", "robe", "helm", "herb"}) {
    items.AddItem(name, 1);
  }
  struct Case {
    // A mask is a set of bits, and an item is offered when its part shares a bit with it. The
    // right hand's 5 is 1 + 4 and so takes in the two-handed axe, while the left hand's 2 does
    // not. An either_hand item shows under both. A slot out of range has mask 0, which matches
    // nothing, not even the herb without a part.
    std::int32_t slot, mask;
    std::vector<std::string> offered;
  } cases[] = {
      {SlotRightHand, 5, {"sword", "dagger", "axe"}},
      {SlotLeftHand, 2, {"sword", "dagger", "shield"}},
      {SlotBody, 8, {"mail", "robe"}},
      {SlotHead, 16, {"helm"}},
      {SlotAccessory1, 32, {"ring"}},
      {SlotAccessory2, 32, {"ring"}},
      {EquipSlotCount, 0, {}},
      {-1, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotMask(c.slot), c.mask) << c.slot;
    CSelectMgr list;
    SelectInfo info;
    info.columns = 2;
    // Two columns of eight rows give 16 cells, more than the nine items, so the size of the list
    // cuts nothing off.
    info.rows = 8;
    list.Setup(info);
    items.FillListByPart(list, SlotMask(c.slot));
    std::vector<std::string> offered;
    // Stops at the fill position, so only cells the filler wrote are compared.
    for (int i = 0; i < list.FillPosition(); ++i) offered.push_back(list.Cells()[static_cast<std::size_t>(i)].caption);
    EXPECT_EQ(offered, c.offered) << c.slot;
  }
}

TEST_F(EquipRulesTest, EquipmentSlotsNamesModelsAndBonuses) {
  Write("model/sword/sword.dae", testing_support::ReadFile(std::string(MAHOROBA_FIXTURES) + "/collada/sword.dae"));
  // The path is relative to the model folder and written with a backslash; it names the file
  // written just above.
  Write("basic_data/model_db.txt", "begin\r\nmodel_id=sword_model\r\npath=sword\\sword.dae\r\nend\r\neof\r\n");
  // Has to come before any lookup of sword_model, since the slot test below expects to find a
  // model under that id.
  ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr));
  // The relic's attack is the largest int32, so a single one already uses up the range, and its
  // defence is negative to show that a bonus may also lower the total.
  LoadItems(Item("sword", "either_hand", 5, 0, 100, "sword_model") + Item("shield", "left_hand", 0, 3, 80) +
            Item("relic", "accessory", INT32_MAX, -2, 0));

  CEquipMgr equip;
  ASSERT_EQ(equip.Count(), EquipSlotCount);
  for (int i = 0; i < EquipSlotCount; ++i) {
    // A slot never filled has no item name but the model id "----". A worn item without a model
    // gives "" instead, so the two states can be told apart.
    EXPECT_EQ(equip.GetItemName(i), "") << i;
    EXPECT_EQ(equip.GetModelId(i), "----") << i;
  }
  // The cast gives both values the type int, which the braced list of a range-for needs. Reading
  // outside the slots answers "nothing" and does not fail.
  for (int outside : {-1, static_cast<int>(EquipSlotCount)}) {
    EXPECT_EQ(equip.GetItemName(outside), "nothing");
    EXPECT_EQ(equip.GetModelId(outside), "nothing");
  }

  equip.SetLogged(true);
  OpenLog();
  equip.SetItem(SlotRightHand, "sword");
  equip.SetItem(SlotLeftHand, "shield");
  // An unknown item is still worn and logged, but has no model id and adds no bonus.
  equip.SetItem(SlotBody, "not in the table");
  equip.SetItem(EquipSlotCount, "sword");  // out of range: nothing, not even a line
  equip.SetItem(-1, "sword");
  EXPECT_EQ(TakeLog(), (Lines{"0 equip 0 sword", "0 equip 1 shield", "0 equip 2 not in the table"}));
  EXPECT_EQ(equip.GetRightHandName(), "sword");
  EXPECT_EQ(equip.GetLeftHandName(), "shield");
  EXPECT_EQ(equip.GetModelId(SlotRightHand), "sword_model");
  EXPECT_EQ(equip.GetModelId(SlotLeftHand), "");  // no model id in the table
  EXPECT_EQ(equip.GetModelId(SlotBody), "");
  EXPECT_EQ(equip.Count(), EquipSlotCount);
  EXPECT_EQ(equip.GetAttackBonus(), 5);
  EXPECT_EQ(equip.GetDefenceBonus(), 3);

  equip.SetItem(SlotAccessory1, "relic");
  // Two relics and the sword would come to twice INT32_MAX plus 5, far past 32 bits. The defence
  // needs no limit: 3 - 2 - 2 = -1.
  equip.SetItem(SlotAccessory2, "relic");
  EXPECT_EQ(equip.GetAttackBonus(), INT32_MAX);  // the sum saturates
  EXPECT_EQ(equip.GetDefenceBonus(), 3 - 2 - 2);

  // A slot records the model of its item's model id once; an absent one gives none.
  CEquip slot;
  slot.SetItem("sword");
  EXPECT_EQ(slot.model, ModelDBCntr::Get().Find("sword_model"));
  // Needed beside the comparison above, which would also hold if both sides were null.
  EXPECT_NE(slot.model, nullptr);
  // Uses the same slot again, so the sword's model has to be cleared and not left behind.
  slot.SetItem("shield");
  EXPECT_EQ(slot.modelId, "");
  EXPECT_EQ(slot.model, nullptr);

  // The name given to AddSlot comes back as the slot's model id, while its item name starts empty.
  equip.AddSlot("extra");
  EXPECT_EQ(equip.Count(), EquipSlotCount + 1);
  EXPECT_EQ(equip.GetItemName(EquipSlotCount), "");
  EXPECT_EQ(equip.GetModelId(EquipSlotCount), "extra");

  equip.SetLogged(false);
  OpenLog();
  // Reset drops the added slot as well as the items, which brings the count back to
  // EquipSlotCount.
  equip.Reset();
  // SetItem does not check the part: a left-hand shield goes on the head. With logging off it
  // writes no line.
  equip.SetItem(SlotHead, "shield");
  EXPECT_EQ(TakeLog(), Lines{});
  ASSERT_EQ(equip.Count(), EquipSlotCount);
  for (int i = 0; i < EquipSlotCount; ++i) {
    if (i == SlotHead) continue;
    EXPECT_EQ(equip.GetItemName(i), "") << i;
    EXPECT_EQ(equip.GetModelId(i), "----") << i;
  }
  EXPECT_EQ(equip.GetAttackBonus(), 0);
}

}  // namespace
