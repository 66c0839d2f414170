// The characters' AI: the first update takes the target, behaviours are chosen by distance,
// viewing angle and weighted chance on the game's generator, run for their duration turning and
// moving, and characters without behaviours stand or wander.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/ai_table.h"
#include "data/personal_table.h"
#include "data/rand.h"
#include "world/ai.h"
#include "world_test_util.h"

namespace {

using world_test::Info;
using world_test::WorldTest;

// The generator from SeedRand(1) draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358 (the
// Windows C runtime's sequence: state = state * 214013 + 2531011, draw = state >> 16 & 0x7FFF).

class AITest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    model_test::Doc doc;
    doc.tail = model_test::SkeletonTail(model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0),
                                        model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0));
    std::string frames;
    int start = 1;
    for (const char* motion : {"idle", "walk", "walk_sideways", "attack"}) {
      frames += "begin\nmotion_id=" + std::string(motion) + "\nrange=" + std::to_string(start) + "," +
                std::to_string(start + 9) + "\nloop=true\nend\n";
      start += 10;
    }
    Write("model/c/frame_info.txt", frames);
    // A large radius: the speed limit does not cut the velocities added here.
    LoadModels({{"c", "c/c.dae", doc.Text(), "height=1\nradius=5\n"}});
  }

  void LoadTables(const std::string& personal, const std::string& ai) {
    Write("basic_data/personal_db.txt", personal);
    Write("basic_data/ai_db.txt", ai);
    ASSERT_TRUE(GetPersonalDBMgr().Load());
    ASSERT_TRUE(GetAIDBMgr().Load());
  }

  // A character of personal id at the origin facing +z, and the player at playerAt.
  NPC& Make(const std::string& personalId, const Vector3& playerAt) {
    ObjectInitInfo info = Info("c", "npc");
    info.personalId = personalId;
    NPC& npc = dynamic_cast<NPC&>(*Add("npc", info));
    player_ = dynamic_cast<Player*>(Add("player", Info("c", "player", playerAt)));
    world_.SetPlayer(player_);
    return npc;
  }

  static std::string Motion(NPC& npc) {
    for (const char* m : {"idle", "walk", "walk_sideways", "attack"}) {
      if (npc.GetMotionController().IsMotion(m)) return m;
    }
    return "?";
  }

  Player* player_ = nullptr;
};

// The direction of the front in degrees about y, measured as atan2(z, x).
float Heading(const NPC& npc) {
  const Vector3 f = npc.GetFront();
  return std::atan2(f.z, f.x) * 57.295776f;
}

}  // namespace

TEST_F(AITest, TheFirstUpdateOnlyFindsTheTarget) {
  LoadTables("begin\nid=g\nai_list=chase\nend\n", "begin\nid=chase\nmotion_id=walk\nduration_frame=5\nend\n");
  NPC& npc = Make("g", {0, 0, 5});
  MyAI& ai = npc.GetAI();
  SeedRand(1);
  ai.Update();
  EXPECT_EQ(ai.Target(), player_);
  EXPECT_EQ(ai.CurrentId(), "");
  EXPECT_EQ(ai.FramesLeft(), 0);
  EXPECT_EQ(Motion(npc), "idle");
  EXPECT_EQ(Rand(), 41) << "the first update draws nothing";

  SeedRand(1);
  ai.Update();  // now it chooses (one draw) and starts, without acting yet
  EXPECT_EQ(ai.CurrentId(), "chase");
  EXPECT_EQ(ai.FramesLeft(), 5);
  EXPECT_EQ(Motion(npc), "walk");
  EXPECT_EQ(npc.GetDynamics().GetVelocity().z, 0.0f);
  EXPECT_EQ(Rand(), 18467);
}

TEST_F(AITest, WithoutAPlayerNothingHappens) {
  LoadTables("begin\nid=g\nai_list=chase\nend\n", "begin\nid=chase\nmotion_id=walk\nend\n");
  ObjectInitInfo info = Info("c", "npc");
  info.personalId = "g";
  NPC& npc = dynamic_cast<NPC&>(*Add("npc", info));
  for (int i = 0; i < 3; ++i) npc.GetAI().Update();
  EXPECT_EQ(npc.GetAI().Target(), nullptr);
  EXPECT_EQ(npc.GetAI().CurrentId(), "");
  EXPECT_EQ(Motion(npc), "idle");
}

TEST_F(AITest, TheDurationDecidesWhenTheNextChoiceIsMade) {
  struct Case {
    int duration;
    std::vector<std::int32_t> framesLeft;  // after each update from the second on
    std::vector<bool> acted;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0}, {false, false, false, false, false, false, false}},
      {1, {1, 1, 1, 1, 1, 1, 1}, {false, false, false, false, false, false, false}},
      {5, {5, 4, 3, 2, 1, 5, 4}, {false, true, true, true, true, false, true}},
      // Below 0 it is as 0; the count saturates instead of wrapping.
      {INT32_MIN, {INT32_MIN, INT32_MIN, INT32_MIN}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    world_.ClearObjects();
    LoadTables("begin\nid=g\nai_list=chase\nend\n",
               "begin\nid=chase\nmotion_id=walk\nduration_frame=" + std::to_string(c.duration) + "\nend\n");
    NPC& npc = Make("g", {0, 0, 5});
    npc.GetAI().Update();
    for (std::size_t i = 0; i < c.framesLeft.size(); ++i) {
      const float before = npc.GetDynamics().GetVelocity().z;
      npc.GetAI().Update();
      EXPECT_EQ(npc.GetAI().FramesLeft(), c.framesLeft[i]) << "update " << i;
      EXPECT_EQ(npc.GetDynamics().GetVelocity().z > before, c.acted[i]) << "update " << i;
    }
  }
}

TEST_F(AITest, ThePicksFollowTheGeneratorAndTheWeights) {
  // a 50, b 0, c 30: total 80; r = draw % 80 picks a for r < 50 and c for 50 <= r < 80.
  LoadTables("begin\nid=g\nai_list=a,b,c,missing\nend\n",
             "begin\nid=a\nprobability=50\nend\nbegin\nid=b\nprobability=0\nend\n"
             "begin\nid=c\nprobability=30\nend\neof\n");
  NPC& npc = Make("g", {0, 0, 5});
  MyAI& ai = npc.GetAI();
  ai.Update();
  SeedRand(1);
  // 41 % 80 = 41, 18467 % 80 = 67, 6334 % 80 = 14, 26500 % 80 = 20, 19169 % 80 = 49 (the last
  // below a's 50), 15724 % 80 = 44, 11478 % 80 = 38, 29358 % 80 = 78 (the last of c).
  const char* expected[] = {"a", "c", "a", "a", "a", "a", "a", "c"};
  for (const char* id : expected) {
    ai.Update();  // duration 0: a choice every frame
    EXPECT_EQ(ai.CurrentId(), id);
  }
}

TEST(ProbabilityMgr, PickWalksTheRunningSum) {
  struct Case {
    const char* name;
    std::vector<CProbability> candidates;
    const char* picked;
    bool draws;
  };
  const Case cases[] = {
      {"no candidates", {}, "", false},
      {"all weights 0", {{"a", 0}, {"b", 0}}, "", false},
      {"a negative total", {{"a", 5}, {"b", -6}}, "", false},
      {"a weight of 0 is never picked", {{"z", 0}, {"a", 50}}, "a", true},
      // 41 % 20 = 1: the running sums are -10 and 20.
      {"a negative weight first", {{"n", -10}, {"a", 30}}, "a", true},
      // 64-bit: the sum 4294967294 does not wrap to -2; 41 picks the first.
      {"the sum exceeds int32", {{"a", INT32_MAX}, {"b", INT32_MAX}}, "a", true},
      // 41 % 42 = 41: the running sums 41 and 42; only the second exceeds 41.
      {"the boundary belongs to the next", {{"a", 41}, {"b", 1}}, "b", true},
  };
  for (const Case& c : cases) {
    CProbabilityMgr list;
    for (const CProbability& p : c.candidates) list.Add(p.id, p.weight);
    SeedRand(1);
    EXPECT_EQ(list.Pick(), c.picked) << c.name;
    EXPECT_EQ(Rand(), c.draws ? 18467 : 41) << c.name;
    list.Clear();
    EXPECT_EQ(list.Pick(), "") << c.name;
  }
  ResetProcessState();
}

TEST_F(AITest, ABehaviourAppliesOnlyWithinItsDistanceAndViewingAngle) {
  LoadTables("begin\nid=g\nai_list=x\nend\n",
             "begin\nid=near\nrange=0,10\nend\nbegin\nid=wide\nviewing_angle=180\nend\n"
             "begin\nid=blind\nviewing_angle=0\nend\neof\n");
  const float d44 = 44.0f * 0.017453292f;
  const float d46 = 46.0f * 0.017453292f;
  struct Case {
    const char* id;
    Vector3 player;  // the character stands at the origin facing +z
    bool applies;
  };
  const Case cases[] = {
      {"near", {0, 0, 5}, true},
      {"near", {0, 0, 9.99f}, true},
      {"near", {0, 0, 10}, false},  // the maximum itself
      {"near", {0, 0, 0}, false},   // the minimum itself: on top of the character
      {"near", {5 * std::sin(d44), 0, 5 * std::cos(d44)}, true},
      {"near", {5 * std::sin(d46), 0, 5 * std::cos(d46)}, false},
      {"near", {-5 * std::sin(d46), 0, 5 * std::cos(d46)}, false},  // either side
      {"wide", {5 * std::sin(3.0f), 0, 5 * std::cos(3.0f)}, true},  // about 172 degrees off
      {"blind", {0, 0, 5}, false},                                    // 0.08 degrees truncate to 0
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    NPC& npc = Make("g", c.player);
    CProbabilityMgr list;
    npc.GetAI().Update();
    npc.GetAI().Evaluate(c.id, list);
    EXPECT_EQ(list.Candidates().size(), c.applies ? 1u : 0u) << c.id << " " << c.player.x << "," << c.player.z;
  }
}

TEST_F(AITest, WithNothingApplicableItStandsAndReactsAtOnce) {
  LoadTables("begin\nid=g\nai_list=chase,unknown\nend\n", "begin\nid=chase\nrange=0,4\nmotion_id=walk\nduration_frame=9\nend\n");
  NPC& npc = Make("g", {0, 0, 8});
  MyAI& ai = npc.GetAI();
  ai.Update();
  for (int i = 0; i < 3; ++i) {
    npc.GetMotionController().Walk();
    ai.Update();
    EXPECT_EQ(Motion(npc), "idle");
    EXPECT_EQ(ai.CurrentId(), "");
    EXPECT_LT(ai.FramesLeft(), 1);
  }
  player_->SetPosition(0, 0, 3);
  ai.Update();
  EXPECT_EQ(ai.CurrentId(), "chase");
  EXPECT_EQ(ai.FramesLeft(), 9);
  EXPECT_EQ(Motion(npc), "walk");
}

TEST_F(AITest, ActTurnsTowardsTheWantedHeadingAndMovesAlongItsOwn) {
  struct Case {
    const char* name;
    const char* keys;
    Vector3 player;
    float headingAfterOne;  // degrees; the character starts at 90 (facing +z)
    Vector3 velocity;       // after one Act
  };
  const Case cases[] = {
      {"ahead: no turn, moves forward", "", {0, 0, 5}, 90.0f, {0, 0, 0.1f}},
      {"on the -x side: turns towards it", "", {-5, 0, 0}, 93.0f, {0, 0, 0.1f}},
      {"on the +x side", "rotational_speed=10\n", {5, 0, 0}, 80.0f, {0, 0, 0.1f}},
      {"player_to_angle 180 turns away", "player_to_angle=180\n", {-5, 0, 0}, 87.0f, {0, 0, 0.1f}},
      {"move_angle 90 steps sideways", "move_angle=90\nspeed=0.2\n", {0, 0, 5}, 90.0f, {-0.2f, 0, 0}},
      {"rotational_speed 0 never turns", "rotational_speed=0\n", {-5, 0, 0}, 90.0f, {0, 0, 0.1f}},
      {"within the dead zone no turn", "", {-0.5f, 0, 10}, 90.0f, {0, 0, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.ClearObjects();
    LoadTables("begin\nid=g\nai_list=x\nend\n", std::string("begin\nid=x\n") + c.keys + "end\n");
    NPC& npc = Make("g", c.player);
    MyAI& ai = npc.GetAI();
    ai.Update();
    ASSERT_TRUE(ai.Start("x"));
    ASSERT_TRUE(ai.Act());
    EXPECT_NEAR(Heading(npc), c.headingAfterOne, 0.01f);
    const Vector3 v = npc.GetDynamics().GetVelocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-5f);
  }
}

TEST_F(AITest, TheTurnSettlesWithinTheDeadZoneWithoutSwinging) {
  LoadTables("begin\nid=g\nai_list=x\nend\n", "begin\nid=x\nspeed=0\nend\n");
  NPC& npc = Make("g", {-5, 0, 0});  // 90 degrees to the left: heading 180 wanted
  MyAI& ai = npc.GetAI();
  ai.Update();
  ASSERT_TRUE(ai.Start("x"));
  std::vector<float> headings;
  for (int i = 0; i < 40; ++i) {
    ai.Act();
    headings.push_back(Heading(npc));
  }
  // 3 degrees a frame until sin(difference) <= 0.1, i.e. within about 5.7 degrees: 29 turns
  // leave 3 degrees, and then it stays.
  EXPECT_NEAR(headings[28], 177.0f, 0.05f);
  for (std::size_t i = 29; i < headings.size(); ++i) EXPECT_NEAR(headings[i], headings[28], 1e-4f) << i;
  for (std::size_t i = 1; i < 29; ++i) EXPECT_GT(headings[i], headings[i - 1]) << i;
}

TEST_F(AITest, ACharacterWithoutAIIdsStandsOrWanders) {
  LoadTables("begin\nid=stander\nend\nbegin\nid=wanderer\nrandom_move=true\nend\n", "eof\n");
  struct Case {
    const char* personalId;
    bool wanders;
  };
  for (const Case& c : {Case{"stander", false}, Case{"wanderer", true}, Case{"absent", false}}) {
    SCOPED_TRACE(c.personalId);
    world_.ClearObjects();
    NPC& npc = Make(c.personalId, {0, 0, 5});
    npc.GetAI().Update();
    SeedRand(1);
    npc.GetMotionController().Walk();
    npc.GetAI().Update();
    EXPECT_EQ(npc.GetAI().GetRandomMove().GetState(), c.wanders ? RandomMove::Turn : RandomMove::Choose);
    EXPECT_EQ(Motion(npc), c.wanders ? "walk" : "idle") << "choosing does nothing else";
  }
}

TEST_F(AITest, RandomMoveChoosesThenActsForItsFrames) {
  LoadTables("begin\nid=w\nrandom_move=true\nend\n", "eof\n");
  NPC& npc = Make("w", {0, 0, 5});
  RandomMove wander(npc);
  SeedRand(1);
  // 41 % 5 = 1: turn; 18467 is odd: +3; frames 30 + 6334 % 31 = 40. Nothing else this update.
  wander.Update();
  EXPECT_EQ(wander.GetState(), RandomMove::Turn);
  EXPECT_EQ(wander.TurnStep(), 3);
  EXPECT_EQ(wander.FramesLeft(), 40);
  EXPECT_NEAR(Heading(npc), 90.0f, 1e-3f);
  // 41 turns of 3 degrees (frames 40 down to -1), then back to choose.
  for (int i = 0; i < 41; ++i) {
    EXPECT_EQ(wander.GetState(), RandomMove::Turn) << i;
    npc.GetMotionController().Walk();
    wander.Update();
    EXPECT_EQ(Motion(npc), "idle");
  }
  EXPECT_EQ(wander.GetState(), RandomMove::Choose);
  // Yaw(+3) turns the front from +z towards -x: 90 + 123 = 213 degrees, read as -147.
  EXPECT_NEAR(Heading(npc), -147.0f, 0.01f);
  // 26500 % 5 = 0: walk at 0.03; frames 30 + 19169 % 31 = 41.
  wander.Update();
  EXPECT_EQ(wander.GetState(), RandomMove::Walk);
  EXPECT_FLOAT_EQ(wander.WalkSpeed(), 0.03f);
  EXPECT_EQ(wander.FramesLeft(), 41);
  wander.Update();
  EXPECT_EQ(Motion(npc), "walk");
  const Vector3 f = npc.GetFront();
  const Vector3 v = npc.GetDynamics().GetVelocity();
  EXPECT_NEAR(v.x, f.x * 0.03f, 1e-6f);
  EXPECT_NEAR(v.z, f.z * 0.03f, 1e-6f);
  for (int i = 0; i < 41; ++i) wander.Update();
  EXPECT_EQ(wander.GetState(), RandomMove::Choose);
  // 15724 % 5 = 4: stand; frames 30 + 11478 % 31 = 38.
  wander.Update();
  EXPECT_EQ(wander.GetState(), RandomMove::Stand);
  EXPECT_EQ(wander.FramesLeft(), 38);
  npc.GetMotionController().Walk();
  wander.Update();
  EXPECT_EQ(Motion(npc), "idle");
  EXPECT_EQ(wander.FramesLeft(), 37);
}

TEST_F(AITest, RecordsAreReadOnceAtTheFirstUpdate) {
  LoadTables("begin\nid=g\nai_list=chase\nend\n", "begin\nid=chase\nmotion_id=walk\nduration_frame=3\nend\n");
  NPC& npc = Make("g", {0, 0, 5});
  npc.GetAI().Update();
  // The tables go; the character keeps what it read.
  GetAIDBMgr().Clear();
  GetPersonalDBMgr().Clear();
  npc.GetAI().Update();
  EXPECT_EQ(npc.GetAI().CurrentId(), "chase");
  EXPECT_EQ(npc.GetAI().FramesLeft(), 3);
}

TEST(AIAngles, TruncationGivesX86sResultOutsideTheRange) {
  const float nan = std::nanf("");
  const struct {
    float value;
    std::int32_t expected;
  } cases[] = {{179.92f, 179},      {-0.9f, 0},          {-179.5f, -179},       {2147483520.0f, 2147483520},
               {2147483648.0f, INT32_MIN}, {-2147483648.0f, INT32_MIN}, {-3e9f, INT32_MIN}, {nan, INT32_MIN},
               {INFINITY, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}
