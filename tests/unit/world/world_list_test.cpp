// The world list: removal during the update walk, the player that is never destroyed through
// it, what clearing forgets and announces, the lookups by unique id and the picking ray.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/event_log.h"
#include "script/script_mgr.h"
#include "world/world_test_util.h"

namespace {

using world_test::Info;
using world_test::ModelRecord;
using world_test::TriangleModel;
using world_test::WorldTest;

// An object that writes its updates into a shared journal and dies when told to.
class JournalObject : public NullObject {
 public:
  JournalObject(CWorld& world, const std::string& name, std::vector<std::string>& journal)
      : NullObject(world, Info("", name)), journal_(journal) {}
  // The entry is written before the base call, so a killed object still leaves its "update" line
  // even if the walk then takes it out of the list.
  std::int32_t Update() override {
    journal_.push_back("update " + GetUniqueId());
    return NullObject::Update();
  }
  std::int32_t PostUpdate() override {
    // The entry holds the list's size at the moment of the call. That shows whether the removals
    // came first: with two of four objects killed, a survivor must write "of 2", not "of 4".
    journal_.push_back("post " + GetUniqueId() + " of " + std::to_string(GetWorld().Objects().size()));
    return NullObject::PostUpdate();
  }

 private:
  // Held by reference, so the objects of one case write into the same vector and their entries
  // stand in the order of the calls.
  std::vector<std::string>& journal_;
};

// A script that records the objects it is told have left.
class ForgetfulScript : public ScriptMgr {
 public:
  // Records the address, then hands on to the base class, whose own handling resets the current
  // object and the owner that the test reads afterwards. The recorded addresses may outlive their
  // objects, so they are for comparing and must not be dereferenced.
  void ForgetObject(const IScriptObject* object) override {
    forgotten.push_back(object);
    ScriptMgr::ForgetObject(object);
  }
  std::vector<const IScriptObject*> forgotten;
};

class WorldList : public WorldTest {
 protected:
  // The ids come in list order, so a comparison checks the order of the survivors as well as who
  // they are.
  std::vector<std::string> UniqueIds() const {
    std::vector<std::string> ids;
    for (const auto& object : world_.Objects()) ids.push_back(object->GetUniqueId());
    return ids;
  }
  void LoadCharacters() {
    LoadModels({{"m_hero", "hero.dae", TriangleModel(0), "regist_class_id=player\n"},
                {"m_npc", "npc.dae", TriangleModel(1), "regist_class_id=npc\n"}});
  }

};

// Each case kills by index before a single update. For {0, 1} the journal must read update a, b,
// c, d and then "post c of 2", "post d of 2": the killed are still updated once, and no post
// update runs until the walk is over.
TEST_F(WorldList, KilledObjectsLeaveDuringTheWalkAndOnlySurvivorsPostUpdate) {
  struct Case {
    std::vector<int> killed;
    std::vector<std::string> remaining;
  } cases[] = {
      {{}, {"a", "b", "c", "d"}},
      {{1, 2}, {"a", "d"}},
      {{0, 3}, {"b", "c"}},
      {{0, 1}, {"c", "d"}},  // two neighbours: the second takes the first's place and is still asked
      {{0, 1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    // LogLines closes the log at the end of a case, so the next case has to open it again before
    // its kills.
    OpenLog();
    std::vector<std::string> journal;
    for (const char* name : {"a", "b", "c", "d"}) world_.AddObject(std::make_unique<JournalObject>(world_, name, journal));
    for (int i : c.killed) world_.Objects()[static_cast<std::size_t>(i)]->Kill();
    world_.UpdateObjects();

    EXPECT_EQ(UniqueIds(), c.remaining);
    std::vector<std::string> expected = {"update a", "update b", "update c", "update d"};
    std::vector<std::string> expectedLog;
    // Indexing the literal gives the name of the killed object, so 1 becomes "b". The trailing
    // space stays because the model id that follows the unique id in a kill line is empty for
    // these objects.
    for (int i : c.killed) expectedLog.push_back(std::string("kill ") + "abcd"[i] + " ");
    for (const std::string& id : c.remaining) {
      expected.push_back("post " + id + " of " + std::to_string(c.remaining.size()));
    }
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(LogLines(), expectedLog);
  }
}

// Both objects get the same Kill call. The one registered through SetPlayer stays in the list,
// reports itself alive again after the update and remains the world's player, while the villager
// goes.
TEST_F(WorldList, ThePlayersKillIsRefusedAndLoggedWhileOthersGo) {
  LoadCharacters();
  OpenLog();
  IObject* hero = Add("player", Info("m_hero", "hero"));
  Add("npc", Info("m_npc", "villager"));
  world_.SetPlayer(dynamic_cast<Player*>(hero));
  for (const auto& object : world_.Objects()) object->Kill();
  world_.UpdateObjects();
  EXPECT_EQ(UniqueIds(), std::vector<std::string>{"hero"});
  EXPECT_EQ(hero->IsAlive(), 1);
  EXPECT_EQ(world_.GetPlayer(), hero);
  // The lines follow list order, and the hero was added first. A refusal has its own keyword but
  // the same two fields, unique id and model id.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"kill-refused hero m_hero", "kill villager m_npc"}));
}

TEST_F(WorldList, EveryDestructionIsAnnouncedToTheRemainingScriptsAndTheCommonScript) {
  Write("script/s.txt", "start\n");
  auto common = std::make_unique<ForgetfulScript>();
  // The reference is taken before the move, because the pointer is empty afterwards. It stays
  // usable while the world holds the script, which TearDown ends by setting a null common script.
  ForgetfulScript& commonScript = *common;
  world_.SetCommonScript(std::move(common));
  ObjectInitInfo scripted = Info("", "watcher");
  scripted.scriptFileName = "s.txt";
  IObject* watcher = Add("null", scripted);
  IObject* target = Add("null", Info("", "target"));
  IObject* bystander = Add("null", Info("", "bystander"));
  ASSERT_TRUE(watcher->HasScript());
  // The watcher's script is working on the target; the common script too.
  watcher->GetScriptMgr()->SetCurrentObject(target);
  // The owner is set apart from the current object, so that the fallback can be told from the
  // target: once the target goes, the current object must become the bystander.
  commonScript.SetOwner(bystander);
  commonScript.SetCurrentObject(target);

  target->Kill();
  world_.UpdateObjects();
  EXPECT_EQ(watcher->GetScriptMgr()->GetCurrentObject(), watcher) << "back to its owner";
  EXPECT_EQ(commonScript.GetCurrentObject(), bystander);
  // Exactly one entry: a removal is announced once, and the survivors are not reported.
  EXPECT_EQ(commonScript.forgotten, std::vector<const IScriptObject*>{target});

  // Emptied so that the next comparison sees just what ClearObjects announces.
  commonScript.forgotten.clear();
  world_.ClearObjects();
  // Clearing announces the objects in list order. Both pointers dangle by now and are compared as
  // addresses only.
  EXPECT_EQ(commonScript.forgotten, (std::vector<const IScriptObject*>{watcher, bystander}));
  // The owner itself was among the cleared objects, so there is nothing to fall back to and both
  // pointers must end as null.
  EXPECT_EQ(commonScript.GetOwner(), nullptr);
  EXPECT_EQ(commonScript.GetCurrentObject(), nullptr);
}

TEST_F(WorldList, ClearingForgetsThePlayerAndTheCameraTarget) {
  LoadCharacters();
  UseDevice();
  IObject* hero = Add("player", Info("m_hero", "hero"));
  world_.SetPlayer(dynamic_cast<Player*>(hero));
  world_.SetCameraTarget(hero);
  // Asserted first, because otherwise the null expected after clearing could come from a target
  // that was never accepted.
  ASSERT_EQ(world_.GetCameraTarget(), hero);
  world_.ClearObjects();
  EXPECT_TRUE(world_.Objects().empty());
  EXPECT_EQ(world_.GetPlayer(), nullptr);
  EXPECT_EQ(world_.GetCameraTarget(), nullptr);

  // A camera target that leaves alone is forgotten as well (the camera needs a player).
  world_.SetPlayer(dynamic_cast<Player*>(Add("player", Info("m_hero", "hero"))));
  IObject* npc = Add("npc", Info("m_npc", "villager"));
  world_.SetCameraTarget(npc);
  // Here the target leaves through the update walk instead of ClearObjects, so the forgetting has
  // to work on both paths.
  npc->Kill();
  world_.UpdateObjects();
  EXPECT_EQ(world_.GetCameraTarget(), nullptr);
}

// What is kept depends on being the registered player, not on the class: "stray" is made with the
// same kind and model as the hero and still has to go.
TEST_F(WorldList, ASceneChangeKeepsOnlyTheWorldsPlayer) {
  LoadCharacters();
  auto common = std::make_unique<ForgetfulScript>();
  ForgetfulScript& commonScript = *common;
  world_.SetCommonScript(std::move(common));
  Add("null", Info("", "marker"));
  IObject* stray = Add("player", Info("m_hero", "stray"));  // a second Player-class object
  IObject* hero = Add("player", Info("m_hero", "hero"));
  Add("npc", Info("m_npc", "villager"));
  world_.SetPlayer(dynamic_cast<Player*>(hero));
  world_.ClearObjectsExceptPlayer();
  EXPECT_EQ(UniqueIds(), std::vector<std::string>{"hero"});
  EXPECT_EQ(world_.GetPlayer(), hero);
  // The three are marker, stray and villager in list order, which puts the stray at index 1. The
  // hero sits between two removed objects and must not be announced.
  EXPECT_EQ(commonScript.forgotten.size(), 3u);
  EXPECT_EQ(commonScript.forgotten[1], stray);

  // Unregistering leaves the hero in the list, so the second call meets a Player object that no
  // longer has any protection.
  world_.SetPlayer(nullptr);
  world_.ClearObjectsExceptPlayer();
  EXPECT_TRUE(world_.Objects().empty()) << "without a player nothing is kept";
}

// The match is case-sensitive and the earliest added object wins. An empty id is an ordinary key:
// it finds an object whose id is empty, so a caller cannot count on null for it.
TEST_F(WorldList, FindsTheFirstObjectWithExactlyTheUniqueId) {
  IObject* first = Add("null", Info("", "twin"));
  Add("null", Info("", "twin"));
  IObject* unnamed = Add("null", Info("", ""));
  EXPECT_EQ(world_.FindObjectByUniqueId("twin"), first);
  EXPECT_EQ(world_.FindObjectByUniqueId("Twin"), nullptr);
  EXPECT_EQ(world_.FindObjectByUniqueId(""), unnamed);
  EXPECT_EQ(world_.FindObjectByUniqueId("none"), nullptr);
}

// Spheres of radius 1 on the picking ray through the screen's centre, which runs along +z from
// the eye at the origin.
class Picking : public WorldTest {
 protected:
  // Both models have the same sphere, so a player that is not picked is passed over for what it is
  // and not for its shape.
  void SetUp() override {
    WorldTest::SetUp();
    LoadModels({{"ball", "ball.dae", TriangleModel(0), "collision_shape=sphere\nradius=1\n"},
                {"hero_ball", "hero.dae", TriangleModel(0), "collision_shape=sphere\nradius=1\nregist_class_id=player\n"}});
    shell_.device = &device_;
    device_.SetTransform(TransformType::View, MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    // The angle is 45 degrees and the aspect ratio that of the 640 by 480 screen. The near and far
    // planes at 0.5 and 1000 take in the depths 3 to 10 used by the cases.
    device_.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 0.5f, 1000.0f));
  }
};

TEST_F(Picking, TheNearestObjectOnTheRayWinsAndAmongEqualOnesTheEarlier) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> objects;  // kind ("static" or "player") and depth
    int picked;                                          // index, -1 for none
  } cases[] = {
      {"nearer first", {{"static", 5}, {"static", 10}}, 0},
      {"nearer last", {{"static", 10}, {"static", 5}}, 1},
      {"a tie goes to the earlier", {{"static", 8}, {"static", 8}}, 0},
      {"the player is passed over", {{"player", 3}, {"static", 8}}, 1},
      {"only the player", {{"player", 3}}, -1},
      {"nothing on the ray", {}, -1},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    std::vector<IObject*> objects;
    for (const auto& [kind, depth] : c.objects) {
      // The kind chooses the class and the model id the shape, so a player needs the record of its
      // own.
      const std::string model = std::string(kind) == "player" ? "hero_ball" : "ball";
      objects.push_back(Add(kind, Info(model, "", {0, 0, depth})));
    }
    Vector3 hit;
    // (320, 240) is the middle of the 640 by 480 screen, which sends the ray straight along +z
    // through the sphere centres.
    IObject* picked = world_.PickObject(320, 240, &hit);
    // The objects have empty unique ids, so the result is checked by address against the order in
    // which they were added.
    EXPECT_EQ(picked, c.picked < 0 ? nullptr : objects[static_cast<std::size_t>(c.picked)]) << c.name;
    if (c.picked >= 0) {
      // The ray ends at the foot of the picked centre on it.
      EXPECT_NEAR(hit.z, c.objects[static_cast<std::size_t>(c.picked)].second, 0.01f) << c.name;
      EXPECT_NEAR(hit.x, 0.0f, 0.01f) << c.name;
    }
  }
}

// The same ball at depth 5 is picked in the cases above, so the missing device alone accounts for
// the null. The hit point is left out here, as it is optional.
TEST_F(Picking, NothingIsPickedWithoutADevice) {
  Add("static", Info("ball", "", {0, 0, 5}));
  shell_.device = nullptr;
  EXPECT_EQ(world_.PickObject(320, 240), nullptr);
}

}  // namespace
