// A character's status: made from the character table, hit points, attack and defence with the
// owner's equipment, and the reward with its level-ups drawn on the game's random generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/rand.h"
#include "game/rules_test_util.h"
#include "world/equipment.h"
#include "world/money.h"
#include "world/status.h"

namespace {

using rules_test::Character;
using rules_test::FakeOwner;
using rules_test::Item;
using rules_test::Lines;

constexpr std::int32_t kMax = INT32_MAX;

class StatusTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    LoadCharacters(Character("slime", 30, 4, 2, "25", "7") + Character("ghost", 12, 1, 1, "-25", "7") +
                   Character("weakling", 1, 0, 0, "4", "1") + Character("exact", 1, 0, 0, "10", "0") +
                   Character("giant", 900, 50, 40, "1000000", "9999999") +
                   Character("titan", 1, 1, 1, "-2147483648", "2147483647"));
  }
};

TEST_F(StatusTest, ConstructionTakesTheCharacterRecordOrStaysEmpty) {
  FakeOwner owner;
  const CStatusMgr slime(&owner, "slime");
  EXPECT_EQ(slime.owner, &owner);
  EXPECT_EQ(slime.name, "slime");
  EXPECT_EQ(slime.maxHp, 30);
  EXPECT_EQ(slime.hp, 30);
  EXPECT_EQ(slime.attack, 4);
  EXPECT_EQ(slime.defence, 2);
  EXPECT_EQ(slime.level, 0);  // the table has no level: its characters never reward
  EXPECT_EQ(slime.expToNext, 10);

  const CStatusMgr nobody(&owner, "nobody");
  EXPECT_EQ(nobody.owner, &owner);
  EXPECT_EQ(nobody.name, "");
  EXPECT_EQ(nobody.maxHp, 0);
  EXPECT_EQ(nobody.hp, 0);
  EXPECT_EQ(nobody.attack, 0);
  EXPECT_EQ(nobody.defence, 0);
  EXPECT_EQ(nobody.level, 0);
  EXPECT_EQ(nobody.expToNext, 10);
}

TEST_F(StatusTest, AddHpStaysWithinZeroAndTheMaximum) {
  struct Case {
    const char* name;
    std::int32_t hp, maxHp;
    std::int64_t delta;
    std::int32_t want;
  } cases[] = {
      {"heal", 5, 10, 3, 8},
      {"heal past the maximum", 5, 10, 100, 10},
      {"damage", 5, 10, -2, 3},
      {"damage past 0", 5, 10, -6, 0},
      // 5 + INT32_MAX wraps negative in 32 bits, which would clamp the heal to 0.
      {"the largest heal", 5, 10, kMax, 10},
      {"the largest heal at the int32 maximum", kMax - 1, kMax, kMax, kMax},
      {"the largest damage", 5, 10, INT32_MIN, 0},
      {"the largest damage at the int32 minimum", INT32_MIN, kMax, INT32_MIN, 0},
      {"a negative maximum leaves 0", 0, -5, 3, 0},
  };
  for (const Case& c : cases) {
    CStatusMgr status;
    status.hp = c.hp;
    status.maxHp = c.maxHp;
    status.AddHp(c.delta);
    EXPECT_EQ(status.GetHp(), c.want) << c.name;
    EXPECT_EQ(status.maxHp, c.maxHp) << c.name;
  }
}

TEST_F(StatusTest, AttackAndDefenceFollowTheOwnersCurrentEquipment) {
  LoadItems(Item("sword", "either_hand", 5, 0, 0) + Item("shield", "left_hand", 0, 3, 0) +
            Item("relic", "accessory", kMax, kMax, 0));
  CEquipMgr first;
  first.SetItem(SlotRightHand, "sword");
  first.SetItem(SlotLeftHand, "shield");
  CEquipMgr second;
  second.SetItem(SlotLeftHand, "shield");
  second.SetItem(SlotBody, "not in the table");

  FakeOwner owner;
  CStatusMgr status(&owner, "nobody");
  status.attack = 10;
  status.defence = 4;
  EXPECT_EQ(status.GetAttack(), 10);  // an owner without equipment
  EXPECT_EQ(status.GetDefence(), 4);

  owner.equip = &first;
  EXPECT_EQ(status.GetAttack(), 15);
  EXPECT_EQ(status.GetDefence(), 7);
  first.SetItem(SlotLeftHand, "");  // a change of the equipment in force shows at once
  EXPECT_EQ(status.GetDefence(), 4);

  // Loading a save replaces the equipment: the status must ask the owner again.
  owner.equip = &second;
  first.SetItem(SlotLeftHand, "shield");
  EXPECT_EQ(status.GetAttack(), 10);
  EXPECT_EQ(status.GetDefence(), 7);

  second.SetItem(SlotAccessory1, "relic");
  status.attack = kMax;
  status.defence = 1;
  EXPECT_EQ(status.GetAttack(), kMax);  // the sum saturates
  EXPECT_EQ(status.GetDefence(), kMax);

  const CStatusMgr ownerless;
  EXPECT_EQ(ownerless.GetAttack(), 0);
  EXPECT_EQ(ownerless.GetDefence(), 0);
}

// The random generator after SeedRand(7) gives 61, 17422, 15215, 7040, 15521, 6516, 30152, ...
// With the ranges ap 1..10, dp 0..4, hp 5..12 the first two level-ups draw
//   pass 1: ap 1 + 61 % 10 = 2, dp 17422 % 5 = 2, hp 5 + 15215 % 8 = 12;
//   pass 2: ap 1 + 7040 % 10 = 1, dp 15521 % 5 = 1, hp 5 + 6516 % 8 = 9.
// Drawing in another order would give other values (hp first: 5 + 61 % 8 = 10).
TEST_F(StatusTest, RewardPaysMoneyAndRaisesLevelsWithTheirDraws) {
  LoadLevelUpSound();
  struct Range {
    std::int32_t min, max;
  };
  struct Case {
    const char* name;
    const char* character;
    // configuration
    std::int32_t maxLv = 16, k = 10;
    Range ap{1, 10}, dp{0, 4}, hp{5, 12};
    // the status and money before
    std::int32_t level = 1, expToNext = 10, attack = 5, defence = 3, maxHp = 20, hpNow = 7;
    std::int32_t money = 100, maxMoney = 9999;
    // after
    std::int32_t wantLevel, wantExp, wantAttack, wantDefence, wantMaxHp, wantHp, wantMoney;
    int levelUpSounds;
    Lines log;
    int nextRand;  // shows how many draws the reward took
  };
  const Lines nothing;
  const Case cases[] = {
      // 10 - 25 = -15; pass 1: -15 + 1 x 10 = -5, level 2; pass 2: -5 + 2 x 10 = 15, level 3.
      {.name = "level 1 to 3", .character = "slime", .wantLevel = 3, .wantExp = 15, .wantAttack = 5 + 2 + 1,
       .wantDefence = 3 + 2 + 1, .wantMaxHp = 20 + 12 + 9, .wantHp = 41, .wantMoney = 107, .levelUpSounds = 1,
       .log = {"0 money 100 107", "0 sound level_up", "0 level 1 3"}, .nextRand = 30152},
      {.name = "a negative experience counts by its absolute value", .character = "ghost", .wantLevel = 3,
       .wantExp = 15, .wantAttack = 8, .wantDefence = 6, .wantMaxHp = 41, .wantHp = 41, .wantMoney = 107,
       .levelUpSounds = 1, .log = {"0 money 100 107", "0 sound level_up", "0 level 1 3"}, .nextRand = 30152},
      {.name = "level 0 gets nothing", .character = "slime", .level = 0, .wantLevel = 0, .wantExp = 10,
       .wantAttack = 5, .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100, .levelUpSounds = 0,
       .log = nothing, .nextRand = 61},
      {.name = "coefficient 0 gets nothing", .character = "slime", .k = 0, .wantLevel = 1, .wantExp = 10,
       .wantAttack = 5, .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100, .levelUpSounds = 0,
       .log = nothing, .nextRand = 61},
      {.name = "a negative coefficient gets nothing", .character = "slime", .k = -10, .wantLevel = 1,
       .wantExp = 10, .wantAttack = 5, .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100,
       .levelUpSounds = 0, .log = nothing, .nextRand = 61},
      {.name = "at the maximum level no money either", .character = "slime", .level = 16, .wantLevel = 16,
       .wantExp = 10, .wantAttack = 5, .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100,
       .levelUpSounds = 0, .log = nothing, .nextRand = 61},
      {.name = "above the maximum level", .character = "slime", .maxLv = 5, .level = 9, .wantLevel = 9,
       .wantExp = 10, .wantAttack = 5, .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100,
       .levelUpSounds = 0, .log = nothing, .nextRand = 61},
      {.name = "an absent character", .character = "nobody", .wantLevel = 1, .wantExp = 10, .wantAttack = 5,
       .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 100, .levelUpSounds = 0, .log = nothing,
       .nextRand = 61},
      // 10 - 4 = 6 > 0: money but no level and no sound.
      {.name = "short of the next level", .character = "weakling", .wantLevel = 1, .wantExp = 6, .wantAttack = 5,
       .wantDefence = 3, .wantMaxHp = 20, .wantHp = 7, .wantMoney = 101, .levelUpSounds = 0,
       .log = {"0 money 100 101"}, .nextRand = 61},
      // 10 - 10 = 0 counts; pass 1: 0 + 10 = 10, level 2. No gold, so no money line.
      {.name = "exactly the experience needed", .character = "exact", .wantLevel = 2, .wantExp = 10,
       .wantAttack = 7, .wantDefence = 5, .wantMaxHp = 32, .wantHp = 32, .wantMoney = 100, .levelUpSounds = 1,
       .log = {"0 sound level_up", "0 level 1 2"}, .nextRand = 7040},
      // -15; pass 1: -5, level 2 = max_lv, so the loop stops with the experience still negative.
      {.name = "stopping at the maximum mid-way", .character = "slime", .maxLv = 2, .wantLevel = 2, .wantExp = -5,
       .wantAttack = 7, .wantDefence = 5, .wantMaxHp = 32, .wantHp = 32, .wantMoney = 107, .levelUpSounds = 1,
       .log = {"0 money 100 107", "0 sound level_up", "0 level 1 2"}, .nextRand = 7040},
      // Fixed ranges draw nothing. 10 - 1000000 + (1 + 2 + ... + 99) x 1 = -995040 after 99 passes.
      {.name = "at most 99 passes", .character = "giant", .maxLv = 1000, .k = 1, .ap = {1, 1}, .dp = {2, 2},
       .hp = {3, 3}, .wantLevel = 100, .wantExp = -995040, .wantAttack = 5 + 99, .wantDefence = 3 + 2 * 99,
       .wantMaxHp = 20 + 3 * 99, .wantHp = 317, .wantMoney = 9999, .levelUpSounds = 1,
       .log = {"0 money 100 9999", "0 sound level_up", "0 level 1 100"}, .nextRand = 61},
      // Only dp draws: pass 1 61 % 5 = 1, pass 2 17422 % 5 = 2; the next value is the third.
      {.name = "a range whose min equals its max draws nothing", .character = "slime", .ap = {3, 3},
       .hp = {6, 6}, .wantLevel = 3, .wantExp = 15, .wantAttack = 5 + 3 + 3, .wantDefence = 3 + 1 + 2,
       .wantMaxHp = 20 + 6 + 6, .wantHp = 32, .wantMoney = 107, .levelUpSounds = 1,
       .log = {"0 money 100 107", "0 sound level_up", "0 level 1 3"}, .nextRand = 15215},
      // 10 - |INT32_MIN| = -2147483638; pass 1: + 2 x INT32_MAX = 2147483656, saturated; level 3.
      // Attack + 2 and the maximum + 12 saturate; the gold saturates the money.
      {.name = "values near the int32 limits", .character = "titan", .k = kMax, .level = 2,
       .attack = kMax - 1, .maxHp = kMax - 5, .hpNow = 1, .money = 2147483000, .maxMoney = kMax,
       .wantLevel = 3, .wantExp = kMax, .wantAttack = kMax, .wantDefence = 3 + 2, .wantMaxHp = kMax,
       .wantHp = kMax, .wantMoney = kMax, .levelUpSounds = 1,
       .log = {"0 money 2147483000 2147483647", "0 sound level_up", "0 level 2 3"}, .nextRand = 7040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConfigDB& config = GetConfig();
    config.maxLv = c.maxLv;
    config.lvCoefficient = c.k;
    config.apUpRange.Set(c.ap.min, c.ap.max);
    config.dpUpRange.Set(c.dp.min, c.dp.max);
    config.hpUpRange.Set(c.hp.min, c.hp.max);
    CStatusMgr status;
    status.level = c.level;
    status.expToNext = c.expToNext;
    status.attack = c.attack;
    status.defence = c.defence;
    status.maxHp = c.maxHp;
    status.hp = c.hpNow;
    CMoney money;
    money.SetMax(c.maxMoney);
    money.SetAmount(c.money);
    Audio().plays.clear();
    SeedRand(7);
    OpenLog();

    status.Reward(c.character, money);

    EXPECT_EQ(TakeLog(), c.log);
    EXPECT_EQ(status.level, c.wantLevel);
    EXPECT_EQ(status.expToNext, c.wantExp);
    EXPECT_EQ(status.attack, c.wantAttack);
    EXPECT_EQ(status.defence, c.wantDefence);
    EXPECT_EQ(status.maxHp, c.wantMaxHp);
    EXPECT_EQ(status.hp, c.wantHp);
    EXPECT_EQ(money.GetAmount(), c.wantMoney);
    EXPECT_EQ(static_cast<int>(Audio().plays.size()), c.levelUpSounds);
    EXPECT_EQ(Rand(), c.nextRand);
  }
}

// The cap holds per reward: the next one carries on from the experience left over.
TEST_F(StatusTest, ALargeRewardGoesOnAtTheNextReward) {
  LoadLevelUpSound();
  CConfigDB& config = GetConfig();
  config.maxLv = 1000;
  config.lvCoefficient = 1;
  config.apUpRange.Set(0, 0);
  config.dpUpRange.Set(0, 0);
  config.hpUpRange.Set(0, 0);
  CStatusMgr status;
  status.level = 1;
  CMoney money;
  status.Reward("giant", money);
  ASSERT_EQ(status.level, 100);
  // -995040 - 1000000, then passes at levels 100 ... 198 add 100 + ... + 198 = 14751.
  status.Reward("giant", money);
  EXPECT_EQ(status.level, 199);
  EXPECT_EQ(status.expToNext, -995040 - 1000000 + 14751);
  EXPECT_EQ(Audio().plays.size(), 2u);
}

}  // namespace
