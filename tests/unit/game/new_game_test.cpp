// A new game's records from the player's start data: status and money, items, equipment.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/start_data.h"
#include "game/inventory.h"
#include "game/new_game.h"
#include "game/rules_test_util.h"
#include "world/equipment.h"
#include "world/money.h"
#include "world/status.h"

namespace {

using rules_test::FakeOwner;
using rules_test::Item;

class NewGameTest : public rules_test::RulesTest {};

// Gold is clamped to the range from 0 to the purse's maximum: 99999 with a maximum of 9999 gives
// 9999, and -20 gives 0. The maximum itself and the status's owner must stay as they were.
TEST_F(NewGameTest, StatusTakesTheStartValuesAndMoneyItsClampedGold) {
  struct Case {
    const char* name;
    std::int32_t gold, maxGold, wantMoney;
  } cases[] = {
      {"gold within the range", 500, 9999, 500},
      {"gold past the maximum", 99999, 9999, 9999},
      {"negative gold", -20, 9999, 0},
      {"a maximum of 0", 500, 0, 0},
  };
  CPlayerInitStatus start;
  start.name = "hero";
  start.hp = 15;
  start.maxHp = 20;
  start.ap = 3;
  start.dp = 2;
  start.lv = 1;
  start.exp = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start.gold = c.gold;
    FakeOwner owner;
    CStatusMgr status(&owner, "nobody");
    // Level and experience start at values unlike those in the start data, so a field that ApplyTo
    // skipped would show.
    status.level = 7;
    status.expToNext = 99;
    CMoney money;
    // The limit has to be in place before ApplyTo, since the gold is clamped against it.
    money.SetMax(c.maxGold);
    ApplyTo(start, status, money);
    EXPECT_EQ(status.owner, &owner);
    EXPECT_EQ(status.name, "hero");
    EXPECT_EQ(status.hp, 15);
    EXPECT_EQ(status.maxHp, 20);
    EXPECT_EQ(status.attack, 3);
    EXPECT_EQ(status.defence, 2);
    EXPECT_EQ(status.level, 1);
    EXPECT_EQ(status.expToNext, 12);
    EXPECT_EQ(money.GetAmount(), c.wantMoney);
    EXPECT_EQ(money.GetMax(), c.maxGold);
  }
}

TEST_F(NewGameTest, ItemsAreEmptiedThenAddedInOrder) {
  CPlayerInitItem start;
  // Repeated names join the first stack, so herb becomes 2 + 3 = 5 and keeps its place. Entries
  // named "----" or with no name, and counts of 0 or below, add nothing. The second potion entry
  // would overflow the count, which stays at INT32_MAX.
  start.entries = {{"herb", 2}, {"sword", 1}, {"herb", 3}, {"----", 4}, {"", 4}, {"junk", 0}, {"dust", -2},
                   {"potion", INT32_MAX}, {"potion", INT32_MAX}};
  CItemMgr items;
  items.AddItem("old", 3);
  // Five swords held beforehand must not be added to the one in the start data.
  items.AddItem("sword", 5);
  ApplyTo(start, items);
  std::vector<std::pair<std::string, std::int32_t>> stacks;
  for (const CItem& item : items.Items()) stacks.emplace_back(item.name, item.count);
  EXPECT_EQ(stacks, (std::vector<std::pair<std::string, std::int32_t>>{
                        {"herb", 5}, {"sword", 1}, {"potion", INT32_MAX}}));
}

TEST_F(NewGameTest, EquipmentIsResetThenEachSlotFilled) {
  LoadItems(Item("sword", "either_hand", 5, 0, 0, "sword_model") + Item("ring", "accessory", 1, 1, 0, "ring_model"));
  CPlayerInitEquip start;
  // The robe is missing from the item table: its name still fills the slot, but with an empty
  // model id and no bonus.
  start.itemIds = {"sword", "", "robe", "", "ring", "ring"};
  CEquipMgr equip;
  // Old names in every slot plus an extra slot show that the reset restores both the contents and
  // the slot count.
  for (int i = 0; i < EquipSlotCount; ++i) equip.SetItem(i, "old");
  equip.AddSlot("extra");
  ApplyTo(start, equip);
  ASSERT_EQ(equip.Count(), EquipSlotCount);
  const char* names[] = {"sword", "", "robe", "", "ring", "ring"};
  const char* models[] = {"sword_model", "", "", "", "ring_model", "ring_model"};
  for (int i = 0; i < EquipSlotCount; ++i) {
    EXPECT_EQ(equip.GetItemName(i), names[i]) << i;
    EXPECT_EQ(equip.GetModelId(i), models[i]) << i;
  }
  // Attack is 5 from the sword plus 1 from each of the two rings; defence is 1 from each ring.
  EXPECT_EQ(equip.GetAttackBonus(), 7);
  EXPECT_EQ(equip.GetDefenceBonus(), 2);
}

}  // namespace
