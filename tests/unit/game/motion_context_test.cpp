// The program's motion context: weapon types come from the item table, so the items a character
// holds choose its motion records.

#include <gtest/gtest.h>

#include <string>

#include "data/config.h"
#include "data/data_test_util.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "game/motion_context.h"
#include "model/frame.h"
#include "model/motion_controller.h"

namespace {

// A bare motion owner whose right hand the test can change between attacks. The left hand is
// always empty and Attack does nothing, so only the right-hand item can affect which record is
// chosen.
class HandOwner : public IMotionOwner {
 public:
  const std::string& GetModelId() const override { return id; }
  std::string GetRightHandName() const override { return right; }
  std::string GetLeftHandName() const override { return {}; }
  void Attack(const std::string&) override {}
  std::string id = "m", right;
};

class GameMotionContextTest : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // The sword's name is stored as Shift-JIS bytes, so lookups must pass the same converted name.
    // The stick has no weapon_type line, which makes its type an empty string.
    Write("basic_data/item_db.txt",
          "begin\r\nname=" + Utf8ToSjis("鉄の剣") + "\r\nweapon_type=sword\r\nend\r\n"
          "begin\r\nname=stick\r\nend\r\neof\r\n");
    ASSERT_TRUE(GetItemDBMgr().Load());
  }
  CGameMotionContext context_;
};

}  // namespace

TEST_F(GameMotionContextTest, WeaponTypesComeFromTheItemTable) {
  EXPECT_EQ(context_.WeaponTypeOf(Utf8ToSjis("鉄の剣")), "sword");
  EXPECT_EQ(context_.WeaponTypeOf("stick"), "");    // an item without a weapon type
  EXPECT_EQ(context_.WeaponTypeOf("nothing"), "");  // an empty hand
  EXPECT_EQ(context_.WeaponTypeOf(""), "");
  EXPECT_EQ(context_.WeaponTypeOf("axe"), "");      // no such item
}

TEST_F(GameMotionContextTest, TheHeldItemChoosesTheMotionRecord) {
  GetConfig().motionSpeedCoefficient = 1.0f;
  // Two records share the id attack: one asks for a sword in the right hand, the other names no
  // weapon and serves as the fallback.
  Write("model/c/frame_info.txt",
        "begin\nid=idle\nend\nbegin\nid=attack\nright=sword\nrange=30,40\nend\n"
        "begin\nid=attack\nrange=50,60\nend\n");
  CFrameMgr frames;
  ASSERT_TRUE(frames.Load(GamePath("model\\c\\c.dae")));
  HandOwner owner;
  owner.right = Utf8ToSjis("鉄の剣");
  MotionController c(&owner, &frames, context_);
  c.Attack();
  EXPECT_EQ(c.GetFrame(), 30.0f);
  // The controller is kept while the hand changes, so the type must be looked up after
  // construction. The stick's empty type does not match right=sword, so the attack starts at 50,
  // not 30.
  owner.right = "stick";
  c.Idle();
  c.Attack();
  EXPECT_EQ(c.GetFrame(), 50.0f);
}
