// A non-player character's behaviour: a finished death kills it, posts its notice and rewards the
// player only for the player's own kill; a finished damage ends in death or idle, a finished
// attack in idle; otherwise its AI steps, and only while control is on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/event_log.h"
#include "data/personal_table.h"
#include "world/ai.h"
#include "world/world_test_util.h"
#include "test_support.h"

namespace {

using world_test::Info;
using world_test::WorldTest;
using Lines = std::vector<std::string>;

// Each test runs in a world that holds one level 1 player and adds its own characters through
// Make. A test advances a motion with Update and then calls Behave, which reads whether that
// motion has ended, so the order of the two calls matters.
class NPCTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // DeadLoops is virtual and SetUp runs after construction, so a derived fixture's answer
    // already decides how the death motion is loaded here.
    LoadCharacterModel("height=1\nradius=5\n", DeadLoops());
    Write("basic_data/personal_db.txt",
          "begin\nid=goblin\nhp=5\nexp=3\ngold=7\nend\nbegin\nid=hero\nhp=20\nend\n");
    ASSERT_TRUE(GetPersonalDBMgr().Load());
    ObjectInitInfo info = Info("c", "hero");
    info.personalId = "hero";
    player_ = dynamic_cast<Player*>(Add("player", info));
    ASSERT_NE(player_, nullptr);
    world_.SetPlayer(player_);
    // Characters from the table start at level 0, which earns nothing.
    player_->GetStatus().level = 1;
  }
  virtual bool DeadLoops() const { return false; }

  // The world holds the new object, so the reference is good only until UpdateObjects drops a dead
  // one.
  NPC& Make(const std::string& uniqueId, const std::string& personalId = "goblin") {
    ObjectInitInfo info = Info("c", uniqueId);
    info.personalId = personalId;
    return dynamic_cast<NPC&>(*Add("npc", info));
  }
  // Plays the motion and takes it one update short of its end.
  static void StartMotion(NPC& npc, const std::string& motion) {
    // A motion that does not loop ends on its second Update here; this helper spends the first,
    // leaving the test to choose when the end comes.
    npc.GetMotionController().ChangeMotion(motion);
    npc.GetMotionController().Update();
    ASSERT_FALSE(npc.GetMotionController().IsEnd());
  }


  Player* player_ = nullptr;
};

TEST_F(NPCTest, AFinishedDeathKillsPostsTheNoticeAndPaysOnlyForThePlayersKill) {
  struct Case {
    const char* name;
    std::string uniqueId;
    std::string personalId;
    bool byPlayer;
    Lines events;
    std::int32_t money;
    std::int32_t expToNext;
    Lines log;
  };
  // A paid goblin kill takes money from 999 to 999 + 7 = 1006 and expToNext from 10 to 10 - 3 = 7.
  // For the unknown id the reward is still logged, as 0 0, but no money line follows.
  const Case cases[] = {
      {"the player's kill", "g1", "goblin", true, {"if_dead_npc g1"}, 1006, 7,
       {"reward goblin 3 7", "money 999 1006"}},
      {"another character's kill", "g1", "goblin", false, {"if_dead_npc g1"}, 999, 10, {}},
      {"no unique id, no notice", "", "goblin", true, {}, 1006, 7, {"reward goblin 3 7", "money 999 1006"}},
      {"a personal id the table lacks pays nothing", "g1", "nobody", true, {"if_dead_npc g1"}, 999, 10,
       {"reward nobody 0 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shell and the player outlive a case, so events, money and expToNext are put back before
    // each one.
    shell_.events.clear();
    shell_.money = CMoney();
    player_->GetStatus().expToNext = 10;
    NPC& npc = Make(c.uniqueId, c.personalId);
    npc.SetKilledByPlayer(c.byPlayer);
    StartMotion(npc, "dead");
    OpenLog();
    npc.Behave();
    EXPECT_EQ(npc.IsAlive(), 1) << "not before the motion has finished";
    EXPECT_TRUE(shell_.events.empty());

    npc.GetMotionController().Update();
    npc.Behave();
    EXPECT_EQ(npc.IsAlive(), 0);
    EXPECT_EQ(shell_.events, c.events);
    EXPECT_EQ(shell_.money.GetAmount(), c.money);
    EXPECT_EQ(player_->GetStatus().expToNext, c.expToNext);
    EXPECT_EQ(LogLines(), c.log);

    // The world removes it at its next update and keeps its player.
    world_.UpdateObjects();
    // From here npc refers to a removed object and must not be used. A count of one also means the
    // next case starts with the player alone.
    ASSERT_EQ(world_.Objects().size(), 1u);
    EXPECT_EQ(world_.Objects().front().get(), player_);
  }
}

TEST_F(NPCTest, WithoutAPlayerADeathStillPostsItsNotice) {
  world_.SetPlayer(nullptr);
  NPC& npc = Make("g1");
  // The kill is still marked as the player's, so only the missing player can explain the unchanged
  // 999.
  npc.SetKilledByPlayer(true);
  StartMotion(npc, "dead");
  npc.GetMotionController().Update();
  npc.Behave();
  EXPECT_EQ(npc.IsAlive(), 0);
  EXPECT_EQ(shell_.events, Lines{"if_dead_npc g1"});
  EXPECT_EQ(shell_.money.GetAmount(), 999);
}

TEST_F(NPCTest, AFinishedDamageEndsInDeathBelowOneHitPointAndAnAttackInIdle) {
  struct Case {
    const char* motion;
    std::int32_t hp;
    const char* after;
  };
  // The attack with 0 hit points ends in idle because hit points are looked at only when a damage
  // motion ends.
  const Case cases[] = {{"damage", 1, "idle"}, {"damage", 0, "dead"}, {"damage", -3, "dead"}, {"attack", 0, "idle"}};
  // Motion ends are handled whether control is on or off, so both settings expect the same
  // results.
  for (bool control : {true, false}) {
    shell_.controlEnabled = control;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.motion) + " hp " + std::to_string(c.hp) + (control ? " on" : " off"));
      NPC& npc = Make("g1");
      npc.GetStatus().hp = c.hp;
      StartMotion(npc, c.motion);
      npc.Behave();
      EXPECT_EQ(MotionOf(npc), c.motion);
      npc.GetMotionController().Update();
      npc.Behave();
      EXPECT_EQ(MotionOf(npc), c.after);
      EXPECT_EQ(npc.IsAlive(), 1) << "a death motion has still to play";
      // This holds with control on too: a frame that ends a motion does not also step the AI.
      EXPECT_EQ(npc.GetAI().Target(), nullptr) << "the AI did not step";
    }
  }
}

TEST_F(NPCTest, TheAIStepsOnlyWhileControlIsOn) {
  NPC& npc = Make("g1");
  shell_.controlEnabled = false;
  // One step is enough to take a target, so a single step slipping through in these frames would
  // show.
  for (int i = 0; i < 3; ++i) npc.Behave();
  EXPECT_EQ(npc.GetAI().Target(), nullptr);
  shell_.controlEnabled = true;
  npc.Behave();
  EXPECT_EQ(npc.GetAI().Target(), player_) << "its first step takes the player";
}

class LoopingDeathTest : public NPCTest {
 protected:
  bool DeadLoops() const override { return true; }
};

TEST_F(LoopingDeathTest, NeverEnds) {
  NPC& npc = Make("g1");
  // Marked as the player's kill so that a death wrongly taken as finished would also change the
  // money.
  npc.SetKilledByPlayer(true);
  npc.GetMotionController().ChangeMotion("dead");
  // Ten updates go well past the two that finish the motion when it does not loop.
  for (int i = 0; i < 10; ++i) {
    npc.GetMotionController().Update();
    npc.Behave();
  }
  EXPECT_EQ(npc.IsAlive(), 1);
  EXPECT_EQ(MotionOf(npc), "dead");
  EXPECT_TRUE(shell_.events.empty());
  EXPECT_EQ(shell_.money.GetAmount(), 999);
}

}  // namespace
