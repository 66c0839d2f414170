/*
 * Checks how the AI table reads its text file and how its lookups choose a record. The fixture
 * writes small begin/end/eof files under a temporary data root and loads them into a table of its
 * own, so a case states its input as plain lines and then asks the table for records. One list of
 * key cases drives the defaults, the parsing and the independence of the keys. The process-wide
 * table is used as well, once against the temporary root and once against the demo data; it lives
 * in the process state, so a reset empties it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "data/ai_table.h"
#include "data/personal_table.h"
#include "data/sjis.h"
#include "data_test_util.h"

namespace {

// The base class creates basic_data and installs the data root in SetUp, so Load finds whatever
// was written last.
class AITableTest : public DataRootTest {
 protected:
  // Overwrites the same file and reloads the same table, so a test may call this repeatedly.
  // Records of the previous load are dropped: finish with a reference to one before calling again.
  const CAIDBMgr& LoadAI(const std::string& bytes) {
    Write("basic_data/ai_db.txt", bytes);
    EXPECT_TRUE(table_.Load());
    return table_;
  }
  // For input that must yield exactly one record. On an empty table it hands back a default
  // record, so the test reports failures instead of indexing an empty list.
  const CAIDB& LoadOne(const std::string& bytes) {
    static const CAIDB kNone;
    LoadAI(bytes);
    EXPECT_EQ(table_.Records().size(), 1u) << bytes;
    return table_.Records().empty() ? kNone : table_.Records()[0];
  }

  CAIDBMgr table_;
};

// One key of the file format: the line that sets it, and predicates telling an untouched field
// from a set one. The field name only identifies the case, so that it can be skipped when the
// others are checked.
struct KeyCase {
  const char* field;
  const char* line;
  std::function<bool(const CAIDB&)> isDefault;
  std::function<bool(const CAIDB&)> isSet;
};

// Every line sets a value different from the default; otherwise a key the parser ignored would
// still pass.
const KeyCase kKeyCases[] = {
    {"id", "id=chase", [](auto& r) { return r.id.empty(); }, [](auto& r) { return r.id == "chase"; }},
    {"range", "range=1.5,7.25", [](auto& r) { return r.rangeMin == 0.0f && r.rangeMax == 10.0f; },
     [](auto& r) { return r.rangeMin == 1.5f && r.rangeMax == 7.25f; }},
    {"speed", "speed=0.25", [](auto& r) { return r.speed == 0.1f; }, [](auto& r) { return r.speed == 0.25f; }},
    {"rotationalSpeed", "rotational_speed=-2.5", [](auto& r) { return r.rotationalSpeed == 3.0f; },
     [](auto& r) { return r.rotationalSpeed == -2.5f; }},
    {"viewingAngle", "viewing_angle=120", [](auto& r) { return r.viewingAngle == 45; }, [](auto& r) { return r.viewingAngle == 120; }},
    {"probability", "probability=7", [](auto& r) { return r.probability == 50; }, [](auto& r) { return r.probability == 7; }},
    {"motionId", "motion_id=walk_sideways", [](auto& r) { return r.motionId == "idle"; },
     [](auto& r) { return r.motionId == "walk_sideways"; }},
    {"playerToAngle", "player_to_angle=180", [](auto& r) { return r.playerToAngle == 0; }, [](auto& r) { return r.playerToAngle == 180; }},
    {"moveAngle", "move_angle=-90", [](auto& r) { return r.moveAngle == 0; }, [](auto& r) { return r.moveAngle == -90; }},
    {"duration", "duration_frame=25", [](auto& r) { return r.duration == 0; }, [](auto& r) { return r.duration == 25; }},
};

}  // namespace

TEST_F(AITableTest, EveryKeyWithItsDefault) {
  const CAIDB& fresh = LoadOne("begin\r\nend\r\neof\r\n");
  // The defaults must be checked here, since the next LoadOne replaces the record that fresh
  // refers to.
  for (const KeyCase& k : kKeyCases) EXPECT_TRUE(k.isDefault(fresh)) << "default of " << k.line;
  for (const KeyCase& k : kKeyCases) {
    const CAIDB& r = LoadOne(std::string("begin\r\n") + k.line + "\r\nend\r\neof\r\n");
    EXPECT_TRUE(k.isSet(r)) << k.line;
    // With one key set, all other fields must keep their defaults, which catches a key stored in
    // the wrong field.
    for (const KeyCase& other : kKeyCases) {
      // Converted to std::string because comparing two char pointers would compare addresses, not
      // text.
      if (std::string(other.field) != k.field) {
        EXPECT_TRUE(other.isDefault(r)) << k.line << " changed " << other.line;
      }
    }
  }
}

TEST_F(AITableTest, ValuesOfARecord) {
  struct Case {
    const char* name;
    const char* lines;  // between begin and end
    std::function<bool(const CAIDB&)> check;
  };
  // Each entry fixes one parsing rule. For example, 0x40 reads as 0 because the number stops at
  // the x, 12.9 reads as 12, and ",2,,6" splits into just 2 and 6, which is a valid pair.
  const Case cases[] = {
      {"one range part leaves the range", "range=4\r\n", [](auto& r) { return r.rangeMin == 0.0f && r.rangeMax == 10.0f; }},
      {"three range parts leave the range", "range=1,2,3\r\n", [](auto& r) { return r.rangeMin == 0.0f && r.rangeMax == 10.0f; }},
      {"a bad range leaves an earlier good one", "range=2,5\r\nrange=9\r\n", [](auto& r) { return r.rangeMin == 2.0f && r.rangeMax == 5.0f; }},
      {"the bounds are kept in the order written", "range=8,3\r\n", [](auto& r) { return r.rangeMin == 8.0f && r.rangeMax == 3.0f; }},
      {"empty parts do not count", "range=,2,,6\r\n", [](auto& r) { return r.rangeMin == 2.0f && r.rangeMax == 6.0f; }},
      {"integers are decimal and stop at a non-digit", "viewing_angle=0x40\r\nprobability=12.9\r\nduration_frame=5f\r\n",
       [](auto& r) { return r.viewingAngle == 0 && r.probability == 12 && r.duration == 5; }},
      {"an integer past the range saturates", "probability=99999999999\r\n", [](auto& r) { return r.probability == INT32_MAX; }},
      {"keys are compared exactly", "Speed=1\r\nrange =1,2\r\nduration=9\r\nname=x\r\n",
       [](auto& r) { return r.speed == 0.1f && r.rangeMax == 10.0f && r.duration == 0 && r.id.empty(); }},
      {"a line without '=' is ignored", "speed\r\nid\r\n", [](auto& r) { return r.speed == 0.1f && r.id.empty(); }},
      {"a later line wins", "id=a\r\nid=b\r\n", [](auto& r) { return r.id == "b"; }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(LoadOne(std::string("begin\r\n") + c.lines + "end\r\neof\r\n"))) << c.name;
  }
}

TEST_F(AITableTest, RecordBoundaries) {
  // Lines before the first begin, an end among them, are ignored.
  LoadAI("id=stray\r\nend\r\nspeed=5\r\nbegin\r\nid=a\r\nend\r\neof\r\n");
  ASSERT_EQ(table_.Records().size(), 1u);
  // The stray speed=5 must not leak into the record that begins after it.
  EXPECT_EQ(table_.Records()[0].speed, 0.1f);

  // Key lines after an end still change the record just appended, until the next begin; the
  // lookup sees the id as it is after the whole file.
  LoadAI("begin\r\nid=a\r\nend\r\nid=renamed\r\nprobability=9\r\nbegin\r\nid=b\r\nend\r\neof\r\n");
  ASSERT_EQ(table_.Records().size(), 2u);
  EXPECT_EQ(table_.FindAI("a"), nullptr);
  ASSERT_NE(table_.FindAI("renamed"), nullptr);
  EXPECT_EQ(table_.FindAI("renamed")->probability, 9);
  // The next begin starts again from the defaults: b has 50, not the 9 given to the record before
  // it.
  EXPECT_EQ(table_.FindAI("b")->probability, 50);

  // A record begun but never ended is not added; eof ends the file.
  LoadAI("begin\r\nid=a\r\nend\r\nbegin\r\nid=open\r\n");
  EXPECT_EQ(table_.Records().size(), 1u);
  EXPECT_EQ(table_.FindAI("open"), nullptr);
  LoadAI("begin\r\nid=a\r\nend\r\neof\r\nbegin\r\nid=after\r\nend\r\n");
  EXPECT_EQ(table_.FindAI("after"), nullptr);
}

TEST_F(AITableTest, LookupsTakeTheFirstRecordOfAnId) {
  // Ids are compared as the Shift-JIS bytes of the file, so the literal is converted both for
  // writing and for the lookup.
  const std::string goblin = Utf8ToSjis("ゴブリン追跡");
  LoadAI("begin\r\nid=dup\r\nprobability=1\r\nend\r\nbegin\r\nid=dup\r\nprobability=2\r\nend\r\n"
         "begin\r\nid=" + goblin + "\r\nend\r\neof\r\n");
  ASSERT_NE(table_.FindAI("dup"), nullptr);
  // The probability tells the two duplicates apart; 1 belongs to the one written first.
  EXPECT_EQ(table_.FindAI("dup")->probability, 1);
  EXPECT_NE(table_.FindAI(goblin), nullptr);
  EXPECT_EQ(table_.FindAI("Dup"), nullptr);
  EXPECT_EQ(table_.FindAI(""), nullptr);
  // Angle and distance would satisfy a default record, so only the unknown id can cause the null.
  EXPECT_EQ(table_.FindApplicableAI("absent", -100, 5.0f), nullptr);
}

// A record applies when rangeMin < distance < rangeMax and angle < viewingAngle. The angle has no
// lower bound, so -1000 passes. Equal or reversed bounds leave no distance that fits: for 8,3 a
// distance of 5 already fails 8 < 5.
TEST_F(AITableTest, ApplicabilityIsStrictAtEveryBound) {
  LoadAI("begin\r\nid=near\r\nend\r\n"                                         // range 0..10, angle 45
         "begin\r\nid=wide\r\nviewing_angle=180\r\nrange=2,3\r\nend\r\n"
         "begin\r\nid=blind\r\nviewing_angle=0\r\nend\r\n"
         "begin\r\nid=empty\r\nrange=5,5\r\nend\r\n"
         "begin\r\nid=reversed\r\nrange=8,3\r\nend\r\neof\r\n");
  // Every ordered comparison with NaN is false. Testing for "inside" therefore rejects it, while
  // an early return on "outside" would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* id;
    std::int32_t angle;
    float distance;
    bool applies;
  };
  const Case cases[] = {
      {"near", 0, 5.0f, true},
      {"near", 0, 0.0f, false},  // exactly the minimum
      {"near", 0, 0.0001f, true},
      {"near", 0, 10.0f, false},  // exactly the maximum
      {"near", 0, 9.999f, true},
      {"near", 44, 5.0f, true},
      {"near", 45, 5.0f, false},  // exactly the viewing angle
      {"near", -1000, 5.0f, true},
      {"near", 0, nan, false},
      {"near", 0, -1.0f, false},
      {"wide", 179, 2.5f, true},
      {"wide", 180, 2.5f, false},  // straight behind
      {"wide", 179, 2.0f, false},
      {"wide", 179, 3.0f, false},
      {"blind", 0, 5.0f, false},  // nothing is less than 0 degrees off the front
      {"blind", -1, 5.0f, true},
      {"empty", 0, 5.0f, false},
      {"reversed", 0, 5.0f, false},
  };
  for (const Case& c : cases) {
    const CAIDB* r = table_.FindApplicableAI(c.id, c.angle, c.distance);
    EXPECT_EQ(r != nullptr, c.applies) << c.id << " angle " << c.angle << " distance " << c.distance;
    if (r != nullptr) {
      // Compares addresses: the result is the table's own record, the same one FindAI gives.
      EXPECT_EQ(r, table_.FindAI(c.id));
    }
  }
}

// A failed Load must leave the earlier records in place, so the table may not be cleared before
// the file is open.
TEST_F(AITableTest, MissingFileReportsAndKeepsTheTable) {
  LoadAI("begin\r\nid=chase\r\nend\r\neof\r\n");
  std::filesystem::remove(root_ / "basic_data" / "ai_db.txt");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(table_.Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CAIDBMgr::Load");
  // The message shows the path in the game's form, with a backslash after basic_data, whatever
  // separator the platform uses.
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\ai_db.txt");
  EXPECT_NE(table_.FindAI("chase"), nullptr);
}

TEST_F(AITableTest, AReloadDropsTheEarlierRecordsAndTheProcessResetEmptiesTheTable) {
  LoadAI("begin\r\nid=chase\r\nend\r\neof\r\n");
  LoadAI("begin\r\nid=flee\r\nend\r\neof\r\n");
  EXPECT_EQ(table_.FindAI("chase"), nullptr);
  EXPECT_NE(table_.FindAI("flee"), nullptr);

  // The global table reads through the same data root, so it sees the file last written by LoadAI.
  ASSERT_TRUE(GetAIDBMgr().Load());
  EXPECT_NE(GetAIDBMgr().FindAI("flee"), nullptr);
  ResetProcessState();
  EXPECT_TRUE(GetAIDBMgr().Records().empty());
  EXPECT_EQ(GetAIDBMgr().FindAI("flee"), nullptr);
}

// Runs without the fixture because it reads the demo folder instead of a temporary root; it
// therefore resets the process state itself before and after.
TEST(AITableDemo, EveryAIIdOfTheCharacterTableIsInTheAITable) {
  ResetProcessState();
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo/");
  ASSERT_TRUE(GetAIDBMgr().Load());
  ASSERT_TRUE(GetPersonalDBMgr().Load());
  const CPersonalDB* goblin = GetPersonalDBMgr().Find(Utf8ToSjis("ゴブリン"));
  ASSERT_NE(goblin, nullptr);
  // Makes sure the loop below has at least one id to look up; with empty lists it would pass
  // without checking anything.
  EXPECT_FALSE(goblin->aiIds.empty());
  for (const CPersonalDB& character : GetPersonalDBMgr().Records()) {
    for (const std::string& id : character.aiIds) EXPECT_NE(GetAIDBMgr().FindAI(id), nullptr) << id;
  }
  ResetProcessState();
}
