// Inventories and money: what AddItem keeps and removes, counts that saturate, the list
// fillers over a small item table, the money's range and the lines both write to the event log.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/inventory.h"
#include "game/rules_test_util.h"
#include "game/select.h"
#include "world/money.h"

namespace {

using rules_test::Item;
using rules_test::Lines;

// Held in 64 bits like the deltas, so a step can ask for more than a stack can hold.
constexpr std::int64_t kMax = INT32_MAX;

using Stacks = std::vector<std::pair<std::string, std::int32_t>>;

// Keeps the inventory's order, so the cases also check that a stack removed and added again moves
// to the end.
Stacks StacksOf(const CItemMgr& items) {
  Stacks stacks;
  for (const CItem& item : items.Items()) stacks.emplace_back(item.name, item.count);
  return stacks;
}

class InventoryTest : public rules_test::RulesTest {};

TEST_F(InventoryTest, AddItemKeepsOrderRemovesEmptyStacksAndSaturates) {
  // Clear uses neither name nor delta, and RemoveAll uses only the name.
  struct Step {
    enum Kind { Add, RemoveAll, Clear } kind;
    std::string name;
    std::int64_t delta = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Stacks want;
    Lines log;
  };
  using S = Step;
  // A log line gives the change asked for and then the count that results. Taking 9999 from 3
  // herbs logs "-9999 0", and a gift of 5000000000 is logged in full beside the capped 2147483647.
  // RemoveAll logs the whole count as a negative change. A gift to a full stack still writes a
  // line, but steps that name no item, find no stack or would start one with 0 or less write none,
  // nor does Clear.
  const Case cases[] = {
      {"no name and the empty-slot name are no items",
       {{S::Add, "", 5}, {S::Add, "----", 5}, {S::RemoveAll, "----"}},
       {},
       {}},
      {"a new item needs a positive count", {{S::Add, "herb", 0}, {S::Add, "herb", -3}}, {}, {}},
      {"counts add up and reaching 0 removes the stack",
       {{S::Add, "herb", 3}, {S::Add, "herb", 2}, {S::Add, "herb", -5}},
       {},
       {"0 item herb 3 3", "0 item herb 2 5", "0 item herb -5 0"}},
      {"a count below 0 removes the stack as well",
       {{S::Add, "herb", 3}, {S::Add, "herb", -9999}},
       {},
       {"0 item herb 3 3", "0 item herb -9999 0"}},
      {"items keep the order of first addition",
       {{S::Add, "herb", 1}, {S::Add, "potion", 2}, {S::Add, "herb", 4}},
       {{"herb", 5}, {"potion", 2}},
       {"0 item herb 1 1", "0 item potion 2 2", "0 item herb 4 5"}},
      {"an item added again after removal goes to the end",
       {{S::Add, "herb", 1}, {S::Add, "potion", 2}, {S::Add, "herb", -1}, {S::Add, "herb", 4}},
       {{"potion", 2}, {"herb", 4}},
       {"0 item herb 1 1", "0 item potion 2 2", "0 item herb -1 0", "0 item herb 4 4"}},
      // In 32 bits the second gift wraps negative and deletes the stack.
      {"two large gifts saturate",
       {{S::Add, "herb", kMax}, {S::Add, "herb", kMax}, {S::Add, "herb", -1}},
       {{"herb", kMax - 1}},
       {"0 item herb 2147483647 2147483647", "0 item herb 2147483647 2147483647", "0 item herb -1 2147483646"}},
      {"a gift past the int32 range saturates a new stack",
       {{S::Add, "herb", 5000000000}},
       {{"herb", kMax}},
       {"0 item herb 5000000000 2147483647"}},
      {"-9999 alone leaves a stack of 10000 or more",
       {{S::Add, "herb", 20000}, {S::Add, "herb", -9999}},
       {{"herb", 10001}},
       {"0 item herb 20000 20000", "0 item herb -9999 10001"}},
      {"RemoveAll removes the whole stack",
       {{S::Add, "herb", 20000}, {S::Add, "potion", 1}, {S::RemoveAll, "herb"}, {S::RemoveAll, "nothing here"}},
       {{"potion", 1}},
       {"0 item herb 20000 20000", "0 item potion 1 1", "0 item herb -20000 0"}},
      {"RemoveAll of a saturated stack", {{S::Add, "herb", kMax}, {S::RemoveAll, "herb"}}, {},
       {"0 item herb 2147483647 2147483647", "0 item herb -2147483647 0"}},
      {"Clear empties the list", {{S::Add, "herb", 2}, {S::Clear, ""}, {S::Add, "potion", 1}}, {{"potion", 1}},
       {"0 item herb 2 2", "0 item potion 1 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag turns on the log lines; the changes themselves do not depend on it.
    CItemMgr player(true);
    CItemMgr shop;  // the shop's goods change the same way but write nothing
    // Opened afresh for each case, so that the lines compared belong to this case alone.
    OpenLog();
    for (const Step& step : c.steps) {
      // Both inventories take each step in turn. If the shop wrote as well, the lines would appear
      // twice and the log comparison would fail.
      for (CItemMgr* items : {&player, &shop}) {
        switch (step.kind) {
          case Step::Add: items->AddItem(step.name, step.delta); break;
          case Step::RemoveAll: items->RemoveAll(step.name); break;
          case Step::Clear: items->Clear(); break;
        }
      }
    }
    EXPECT_EQ(TakeLog(), c.log);
    EXPECT_EQ(StacksOf(player), c.want);
    EXPECT_EQ(StacksOf(shop), c.want);
    // Size counts stacks, not single items: five herbs and two potions give 2.
    EXPECT_EQ(player.Size(), static_cast<std::int32_t>(c.want.size()));
    for (const auto& [name, count] : c.want) EXPECT_EQ(player.CountOf(name), count) << name;
    // Asking for a name that is not held, or for no name, gives 0 and is no error.
    EXPECT_EQ(player.CountOf("absent"), 0);
    EXPECT_EQ(player.CountOf(""), 0);
  }
}

TEST_F(InventoryTest, ListsShowItemsByPartAndWithPrices) {
  LoadItems(Item("herb", "", 0, 0, 10) + Item("sword", "either_hand", 5, 0, 100) +
            Item("shield", "left_hand", 0, 3, 80) + Item("axe", "both_hands", 12, 0, 300) +
            Item("ring", "accessory", 1, 1, 50));
  CItemMgr items;
  items.AddItem("herb", 3);
  items.AddItem("sword", 1);
  items.AddItem("mystery", 2);  // not in the item table: no part, price 0
  items.AddItem("axe", 1);
  items.AddItem("ring", 4);
  items.AddItem("shield", 2);

  using Cells = std::vector<std::pair<std::string, int>>;
  // The number is a count or a price, depending on the filler.
  struct Case {
    const char* name;
    std::function<void(CSelectMgr&)> fill;
    Cells want;
  } cases[] = {
      {"every item with its count", [&](CSelectMgr& l) { items.FillList(l); },
       {{"herb", 3}, {"sword", 1}, {"mystery", 2}, {"axe", 1}, {"ring", 4}, {"shield", 2}}},
      {"the right hand: right_hand or both_hands", [&](CSelectMgr& l) { items.FillListByPart(l, 5); },
       {{"sword", 1}, {"axe", 1}}},
      {"the left hand", [&](CSelectMgr& l) { items.FillListByPart(l, 2); }, {{"sword", 1}, {"shield", 2}}},
      {"accessories", [&](CSelectMgr& l) { items.FillListByPart(l, 32); }, {{"ring", 4}}},
      {"the head: nothing fits", [&](CSelectMgr& l) { items.FillListByPart(l, 16); }, {}},
      {"a mask of 0 matches nothing, not the items without a part",
       [&](CSelectMgr& l) { items.FillListByPart(l, 0); }, {}},
      {"prices from the item table", [&](CSelectMgr& l) { items.FillListWithPrices(l); },
       {{"herb", 10}, {"sword", 100}, {"mystery", 0}, {"axe", 300}, {"ring", 50}, {"shield", 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list for each case, so that no cell of an earlier filler can remain.
    CSelectMgr list;
    SelectInfo info;
    info.columns = 2;
    info.rows = 8;
    list.Setup(info);
    c.fill(list);
    // Stops the test on a wrong length, before the loop below uses the expected size as an index
    // into the cells.
    ASSERT_EQ(list.FillPosition(), static_cast<int>(c.want.size()));
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      const CSelect& cell = list.Cells()[i];
      EXPECT_EQ(cell.caption, c.want[i].first) << i;
      // The fillers set no id; a cell is known by its caption.
      EXPECT_EQ(cell.id, "") << i;
      // The price filler puts the price where the others put the count: the three herbs show 10,
      // not 3.
      EXPECT_EQ(cell.count, c.want[i].second) << i;
    }
  }
}

TEST_F(InventoryTest, MoneyStaysWithinZeroAndItsMaximum) {
  struct Step {
    // Init and Clamp take no value and leave the default 0 unused.
    enum Kind { Init, Add, SetAmount, SetMax, Clamp } kind;
    std::int64_t value = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::int32_t wantAmount, wantMax;
    Lines log;
  };
  using S = Step;
  // A log line gives the amount before and after, and is written only when the amount changes.
  // With a maximum of 100, the 999 is cut to 100; Init then restores both 9999 and 999, hence two
  // lines. In the large debt, 999 + 5 = 1004, the first debt brings it to 0 and the second changes
  // nothing. Raising the maximum alone writes no line, and a gift on top of a full purse is silent
  // too, unlike a gift to a full item stack.
  const Case cases[] = {
      {"a new money object", {}, 999, 9999, {}},
      {"Init goes back to the start values", {{S::SetMax, 100}, {S::Init}}, 999, 9999,
       {"0 money 999 100", "0 money 100 999"}},
      {"added past the maximum", {{S::Add, 20000}}, 9999, 9999, {"0 money 999 9999"}},
      {"taken below 0", {{S::Add, -5000}}, 0, 9999, {"0 money 999 0"}},
      {"set past the maximum and below 0", {{S::SetAmount, 10000}, {S::SetAmount, -1}}, 0, 9999,
       {"0 money 999 9999", "0 money 9999 0"}},
      {"no change writes nothing", {{S::SetAmount, 999}, {S::Add, 0}, {S::Clamp}}, 999, 9999, {}},
      {"a lower maximum set later cuts the amount", {{S::SetAmount, 5000}, {S::SetMax, 100}}, 100, 100,
       {"0 money 999 5000", "0 money 5000 100"}},
      {"a negative maximum counts as 0", {{S::SetMax, -5}, {S::Add, 10}}, 0, 0, {"0 money 999 0"}},
      // In 32 bits the first gift wraps negative, which leaves 0.
      {"large gifts at the int32 limit",
       {{S::SetMax, kMax}, {S::SetAmount, kMax - 1}, {S::Add, kMax}, {S::Add, kMax}}, INT32_MAX, INT32_MAX,
       {"0 money 999 2147483646", "0 money 2147483646 2147483647"}},
      {"a large debt", {{S::SetMax, kMax}, {S::Add, 5}, {S::Add, INT32_MIN}, {S::Add, INT32_MIN}}, 0, INT32_MAX,
       {"0 money 999 1004", "0 money 1004 0"}},
      {"a maximum past the int32 range", {{S::SetMax, 5000000000}, {S::SetAmount, 4000000000}}, INT32_MAX,
       INT32_MAX, {"0 money 999 2147483647"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new object with 999 of at most 9999.
    CMoney money;
    OpenLog();
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Init: EXPECT_TRUE(money.Init()); break;
        case Step::Add: money.Add(step.value); break;
        case Step::SetAmount: money.SetAmount(step.value); break;
        case Step::SetMax: money.SetMax(step.value); break;
        // Clamp on an amount already in range is expected to change nothing.
        case Step::Clamp: money.Clamp(); break;
      }
    }
    EXPECT_EQ(TakeLog(), c.log);
    EXPECT_EQ(money.GetAmount(), c.wantAmount);
    // The maximum is limited as well: -5 becomes 0, and 5000000000 becomes the largest int32.
    EXPECT_EQ(money.GetMax(), c.wantMax);
  }
}

}  // namespace
