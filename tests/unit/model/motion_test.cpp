// Motion frames, the frame inspection and the motion controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/collision_shape_table.h"
#include "data/config.h"
#include "data/data_test_util.h"
#include "model/frame.h"
#include "model/motion_controller.h"

namespace {

class Owner : public IMotionOwner {
 public:
  const std::string& GetModelId() const override { return id; }
  std::string GetRightHandName() const override { return right; }
  std::string GetLeftHandName() const override { return left; }
  void Attack(const std::string& shape) override {
    const CollisionShapeDBMgr& shapes = CollisionShapeDBMgr::Get();
    attacks.push_back({shapes.GetPos(shape), shapes.GetRadius(shape)});
  }
  std::string id = "m", right, left;
  struct Hit {
    Vector3 p;
    float r;
  };
  std::vector<Hit> attacks;
};

// Item "long_sword" is of type "sword"; sounds are recorded.
class Context : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string& item) const override {
    return item == "long_sword" ? std::string("sword") : std::string();
  }
  void PlaySound(const std::string& id) override { played.push_back(id); }
  std::vector<std::string> played;
};

class Motions : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // With the factor at 1 an update moves the frame by exactly the record's speed. The update
    // counts in the tests below are worked out on that basis.
    GetConfig().motionSpeedCoefficient = 1.0f;
  }
  void TearDown() override {
    DataRootTest::TearDown();
  }
  // Writes the table into the model's folder and passes Load the path of a .dae beside it, which
  // is not written here: only the folder matters for finding the table. The check is EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  CFrameMgr LoadFrames(const std::string& text) {
    Write("model/c/frame_info.txt", text);
    CFrameMgr frames;
    EXPECT_TRUE(frames.Load(GamePath("model\\c\\c.dae")));
    return frames;
  }
  Context context_;
};

}  // namespace

TEST_F(Motions, FrameTableKeysAndDefaults) {
  // Three records: an empty one that shows the defaults, a full one, and one whose range is
  // incomplete and which gets a key after its end.
  const CFrameMgr frames = LoadFrames(
      "begin\r\nend\r\n"
      "begin\r\nid=attack\r\nright=sword\r\nrange=61,80\r\nspeed_factor=0.5\r\nloop=TRUE\r\n"
      "sound=65,,swing\r\nsound=1,2,3\r\nattack=72,attack_r\r\nend\r\n"
      "begin\r\nmotion_id=attack\r\nrange=5\r\nend\r\nleft_hand=late\r\nend\r\neof\r\n");
  ASSERT_EQ(frames.Count(), 3u);
  const CFrame* idle = frames.GetFrame(0);
  EXPECT_EQ(idle->motionId, "idle");
  EXPECT_EQ(idle->rangeStart, 1);
  EXPECT_EQ(idle->rangeEnd, 20);
  EXPECT_EQ(idle->speed, 0.3f);
  EXPECT_TRUE(idle->loop);
  const CFrame* attack = frames.GetFrame(1);
  EXPECT_EQ(attack->rightHand, "sword");
  EXPECT_EQ(attack->speed, 0.5f);  // "speed" is matched by prefix
  // The default is true, so the key was read and its uppercase TRUE did not count as true.
  EXPECT_FALSE(attack->loop);
  ASSERT_EQ(attack->sounds.size(), 1u);  // two commas still give two parts; three parts are ignored
  EXPECT_EQ(attack->sounds[0].frame, 65);
  EXPECT_EQ(attack->sounds[0].soundId, "swing");
  ASSERT_EQ(attack->attacks.size(), 1u);
  const CFrame* bare = frames.GetFrame(2);
  EXPECT_EQ(bare->rangeStart, 1);  // a range of one number changes nothing
  EXPECT_EQ(bare->leftHand, "late");  // a key after "end" still reaches the record
  EXPECT_EQ(frames.GetFrame(3), nullptr);
  EXPECT_EQ(frames.GetFrame(-1), nullptr);

  // The lookup compares the hands exactly and has no fallback of its own: "axe" finds nothing
  // although two attack records exist. Falling back is left to the controller.
  EXPECT_EQ(frames.FindFrame("attack", "sword", ""), 1);
  EXPECT_EQ(frames.FindFrame("attack", "axe", ""), -1);
  CFrameMgr missing;
  EXPECT_FALSE(missing.Load(GamePath("model\\none\\x.dae")));
  EXPECT_EQ(Boxes().boxes.back().caption, "CFrameMgr::Load");
}

TEST_F(Motions, LoopsAtTheEndAndHoldsWithoutLoop) {
  const CFrameMgr frames = LoadFrames("begin\nend\nbegin\nid=dead\nloop=false\nend\n");
  Owner owner;
  // The controller gets the addresses of the owner and the table, so both are declared before it
  // and outlive it.
  MotionController c(&owner, &frames, context_);
  EXPECT_EQ(c.GetFrame(), 1.0f);
  // 63 steps of the default 0.3 from frame 1 give 1 + 18.9 = 19.9, one step short of the end at
  // 20. The steps add up rounding errors, hence the tolerance.
  for (int i = 0; i < 63; ++i) c.Update();
  EXPECT_NEAR(c.GetFrame(), 19.9f, 1e-4f);
  EXPECT_FALSE(c.IsEnd());
  c.Update();  // 20.2 >= 20: back to the start, overshoot dropped
  EXPECT_EQ(c.GetFrame(), 1.0f);

  c.Dead();
  // Unclamped, 100 steps would reach 31. Without loop the frame stops exactly on the range end,
  // which is also what makes IsEnd true.
  for (int i = 0; i < 100; ++i) c.Update();
  EXPECT_EQ(c.GetFrame(), 20.0f);
  EXPECT_TRUE(c.IsEnd());
  EXPECT_TRUE(c.IsDead());
  c.Dead();  // the running motion keeps its place
  EXPECT_EQ(c.GetFrame(), 20.0f);
}

TEST_F(Motions, WeaponTypeFallbacks) {
  const CFrameMgr frames = LoadFrames(
      "begin\nid=idle\nend\nbegin\nid=attack\nright=sword\nrange=30,40\nend\nbegin\nid=attack\nrange=50,60\nend\n");
  Owner owner;
  owner.right = "long_sword";
  MotionController c(&owner, &frames, context_);
  c.Attack();
  EXPECT_EQ(c.GetFrame(), 30.0f);  // the sword record
  owner.right = "stick";           // an item without weapon type: bare hands
  // Leaves the attack first: asking for a motion that is already running keeps its place, so the
  // changed hand would not lead to a new record.
  c.Idle();
  c.Attack();
  EXPECT_EQ(c.GetFrame(), 50.0f);
  c.Run();  // no record at all: record 0
  EXPECT_TRUE(c.IsMotion("idle"));
}

TEST_F(Motions, AttackAndSoundFramesFireOncePerPass) {
  Write("basic_data/collision_shape_db.txt", "begin\nid=fist\npos=0,1,2\nradius=0.5\nend\n");
  // The table is one shared object and the owner reads it while attacking, so it has to be loaded
  // before the first update.
  ASSERT_TRUE(CollisionShapeDBMgr::Get().Load());
  // The speed 0.5 is exact in binary, so 18 updates give exactly 10.0 and show that a frame must
  // be exceeded, not just reached, before it fires. The attacks are deliberately listed out of
  // frame order.
  const CFrameMgr frames =
      LoadFrames("begin\nrange=1,20\nspeed=0.5\nattack=10,fist\nattack=5,fist\nattack=12,nothing\nsound=1,step\nend\n");
  const std::vector<std::string>& played = context_.played;
  Owner owner;
  MotionController c(&owner, &frames, context_);
  for (int i = 0; i < 18; ++i) c.Update();  // 10.0: frame 10 not passed yet, frame 5 fired at 5.5
  ASSERT_EQ(owner.attacks.size(), 1u);
  EXPECT_EQ(owner.attacks[0].p.z, 2.0f);
  EXPECT_EQ(owner.attacks[0].r, 0.5f);
  c.Update();  // 10.5
  EXPECT_EQ(owner.attacks.size(), 2u);
  for (int i = 0; i < 4; ++i) c.Update();  // 12.5: the unknown shape gives the origin and radius 1
  ASSERT_EQ(owner.attacks.size(), 3u);
  EXPECT_EQ(owner.attacks[2].r, 1.0f);
  EXPECT_EQ(owner.attacks[2].p.z, 0.0f);
  // The step sound at frame 1 fired on leaving that frame and was not repeated by the 22 updates
  // after it.
  EXPECT_EQ(played.size(), 1u);
  for (int i = 0; i < 15; ++i) c.Update();  // the 38th update reaches 20 and rewinds
  EXPECT_EQ(c.GetFrame(), 1.0f);
  EXPECT_EQ(owner.attacks.size(), 3u);  // frame 5, listed after 10, stayed skipped
  // 24 steps of 0.5 from frame 1 end at 13.0, beyond all three attack frames and the sound frame.
  for (int i = 0; i < 24; ++i) c.Update();  // everything fires anew
  EXPECT_EQ(owner.attacks.size(), 6u);
  EXPECT_EQ(played.size(), 2u);
}

TEST_F(Motions, NegativeSpeedRewindsAndZeroFreezes) {
  const CFrameMgr frames = LoadFrames("begin\nspeed=-0.5\nend\nbegin\nid=walk\nspeed=0\nend\n");
  Owner owner;
  MotionController c(&owner, &frames, context_);
  // 1 - 0.5 = 0.5 lies below the range start, so the frame is put back to 1.
  c.Update();
  EXPECT_EQ(c.GetFrame(), 1.0f);
  c.Walk();
  c.Update();
  EXPECT_EQ(c.GetFrame(), 1.0f);
}

TEST_F(Motions, CollisionShapeTableEntriesAndNeutralValues) {
  // Entry a sets neither position nor radius and so shows the defaults; id b occurs twice with
  // different radii.
  Write("basic_data/collision_shape_db.txt",
        "begin\nid=a\nend\nbegin\nid=b\npos=1,2,3\nradius=2\nend\nbegin\nid=b\nradius=9\nend\neof\n");
  CollisionShapeDBMgr& table = CollisionShapeDBMgr::Get();
  ASSERT_TRUE(table.Load());
  EXPECT_EQ(table.GetRadius("a"), 1.0f);
  EXPECT_EQ(table.GetPos("a").x, 0.0f);
  EXPECT_EQ(table.GetRadius("b"), 2.0f);  // the first of two
  EXPECT_EQ(table.GetPos("b").z, 3.0f);
  EXPECT_EQ(table.GetRadius("none"), 1.0f);
  std::filesystem::remove(root_ / "basic_data/collision_shape_db.txt");
  // Load reads the file again each time, so the earlier success does not hide that it is gone.
  EXPECT_FALSE(table.Load());
  EXPECT_EQ(Boxes().boxes.back().caption, "CollisionShapeDBMgr::Load");
}
