/*
 * Checks how personal_db.txt is parsed into character records and how they are looked up by id.
 * The fixture writes a small file of begin/end blocks, loads it into its own table, and the cases
 * examine the records or ask the table by id. Keys are tried one at a time against the defaults,
 * then in combinations where order, repeats or odd values matter. The closing cases cover a
 * missing file, reloading, the shared table and the demo's own characters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/personal_table.h"
#include "data/sjis.h"
#include "data_test_util.h"

namespace {

using Ids = std::vector<std::string>;

class PersonalTableTest : public DataRootTest {
 protected:
  // Rewrites the file and reloads people_, which drops the earlier records, so a reference
  // obtained from LoadOne lasts until the next load.
  const CPersonalDBMgr& LoadCharacters(const std::string& bytes) {
    Write("basic_data/personal_db.txt", bytes);
    EXPECT_TRUE(people_.Load());
    return people_;
  }
  const CPersonalDB& LoadOne(const std::string& bytes) {
    // Returned by reference when the table turns out empty, hence static; indexing Records()[0]
    // would then be out of range.
    static const CPersonalDB kNone;
    LoadCharacters(bytes);
    EXPECT_EQ(people_.Records().size(), 1u) << bytes;
    return people_.Records().empty() ? kNone : people_.Records()[0];
  }

  CPersonalDBMgr people_;
};

struct KeyCase {
  const char* field;  // the field the key sets (two keys may share one)
  const char* line;
  std::function<bool(const CPersonalDB&)> isDefault;
  std::function<bool(const CPersonalDB&)> isSet;
};

// The hp key fills both hp and maxHp, so its check reads the two together. In the last three
// entries isSet repeats the default, which shows that the line was ignored.
const KeyCase kKeyCases[] = {
    {"id", "id=goblin", [](auto& r) { return r.id.empty(); }, [](auto& r) { return r.id == "goblin"; }},
    {"id", "name=goblin", [](auto& r) { return r.id.empty(); }, [](auto& r) { return r.id == "goblin"; }},
    {"ai", "ai_list=chase,flee", [](auto& r) { return r.aiIds.empty(); }, [](auto& r) { return r.aiIds == Ids{"chase", "flee"}; }},
    {"ai", "ai_id=chase", [](auto& r) { return r.aiIds.empty(); }, [](auto& r) { return r.aiIds == Ids{"chase"}; }},
    {"hp", "hp=30", [](auto& r) { return r.hp == 0 && r.maxHp == 0; }, [](auto& r) { return r.hp == 30 && r.maxHp == 30; }},
    {"ap", "ap=6", [](auto& r) { return r.ap == 0; }, [](auto& r) { return r.ap == 6; }},
    {"dp", "dp=2", [](auto& r) { return r.dp == 0; }, [](auto& r) { return r.dp == 2; }},
    {"exp", "exp=-15", [](auto& r) { return r.exp == 0; }, [](auto& r) { return r.exp == -15; }},
    {"gold", "gold=8", [](auto& r) { return r.gold == 0; }, [](auto& r) { return r.gold == 8; }},
    {"randomMove", "random_move=true", [](auto& r) { return !r.randomMove; }, [](auto& r) { return r.randomMove; }},
    // No key sets the level: these lines are ignored.
    {"level", "level=5", [](auto& r) { return r.level == 0; }, [](auto& r) { return r.level == 0; }},
    {"level", "lv=5", [](auto& r) { return r.level == 0; }, [](auto& r) { return r.level == 0; }},
    {"hp", "max_hp=50", [](auto& r) { return r.maxHp == 0; }, [](auto& r) { return r.maxHp == 0; }},
};

}  // namespace

TEST_F(PersonalTableTest, EveryKeyWithItsDefault) {
  // The defaults are checked while this reference is still valid; the second loop replaces the
  // table.
  const CPersonalDB& fresh = LoadOne("begin\r\nend\r\neof\r\n");
  for (const KeyCase& k : kKeyCases) EXPECT_TRUE(k.isDefault(fresh)) << "default of " << k.line;
  for (const KeyCase& k : kKeyCases) {
    const CPersonalDB& r = LoadOne(std::string("begin\r\n") + k.line + "\r\nend\r\neof\r\n");
    EXPECT_TRUE(k.isSet(r)) << k.line;
    for (const KeyCase& other : kKeyCases) {
      // Lines for one field are not held against each other: hp=30 changes maxHp, which the max_hp
      // line expects to stay 0.
      if (std::string(other.field) != k.field) {
        EXPECT_TRUE(other.isDefault(r)) << k.line << " changed " << other.line;
      }
    }
  }
}

TEST_F(PersonalTableTest, ValuesOfARecord) {
  struct Case {
    const char* name;
    const char* lines;  // between begin and end
    std::function<bool(const CPersonalDB&)> check;
  };
  // An ai_list is split at commas and empty parts are dropped: ",a,,b," gives a and b. Spaces
  // belong to the id, so " guard" keeps its own. Both AI keys append and keep duplicates, unlike
  // id or hp, where the later line replaces the earlier. A value that is no number still replaces:
  // hp=many turns 30 into 0.
  const Case cases[] = {
      {"id then name: the later line wins", "id=first\r\nname=second\r\n", [](auto& r) { return r.id == "second"; }},
      {"name then id: the later line wins", "name=first\r\nid=second\r\n", [](auto& r) { return r.id == "second"; }},
      {"random_move True is false", "random_move=True\r\n", [](auto& r) { return !r.randomMove; }},
      {"random_move TRUE is false", "random_move=TRUE\r\n", [](auto& r) { return !r.randomMove; }},
      {"random_move 1 is false", "random_move=1\r\n", [](auto& r) { return !r.randomMove; }},
      {"random_move with a trailing space is false", "random_move=true \r\n", [](auto& r) { return !r.randomMove; }},
      {"a later random_move replaces an earlier one", "random_move=true\r\nrandom_move=false\r\n",
       [](auto& r) { return !r.randomMove; }},
      {"a later hp sets both again", "hp=30\r\nhp=12\r\n", [](auto& r) { return r.hp == 12 && r.maxHp == 12; }},
      {"hp that is no number is 0", "hp=30\r\nhp=many\r\n", [](auto& r) { return r.hp == 0 && r.maxHp == 0; }},
      {"the level stays 0 whatever else is set", "hp=30\r\nap=5\r\nexp=9\r\n", [](auto& r) { return r.level == 0; }},
      {"ai_list skips empty parts", "ai_list=,a,,b,\r\n", [](auto& r) { return r.aiIds == Ids{"a", "b"}; }},
      {"ai_list of only commas adds nothing", "ai_list=,,,\r\n", [](auto& r) { return r.aiIds.empty(); }},
      {"ai_list keeps spaces inside an id", "ai_list=slow walk, guard\r\n",
       [](auto& r) { return r.aiIds == Ids{"slow walk", " guard"}; }},
      {"ai_list and ai_id append to one list in file order", "ai_id=a\r\nai_list=b,c\r\nai_id=d\r\nai_list=a\r\n",
       [](auto& r) { return r.aiIds == Ids{"a", "b", "c", "d", "a"}; }},
      {"an empty ai_id adds nothing", "ai_id=\r\n", [](auto& r) { return r.aiIds.empty(); }},
      {"keys are case-sensitive", "HP=5\r\nGold=3\r\n", [](auto& r) { return r.hp == 0 && r.gold == 0; }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.check(LoadOne(std::string("begin\r\n") + c.lines + "end\r\neof\r\n"))) << c.name;
  }
}

TEST_F(PersonalTableTest, LookupsOfPresentAndAbsentIds) {
  LoadCharacters(
      "begin\r\nname=goblin\r\nai_id=chase\r\nrandom_move=true\r\nend\r\n"
      "begin\r\nname=villager\r\nend\r\n"
      "eof\r\n");
  ASSERT_EQ(people_.Records().size(), 2u);
  EXPECT_EQ(people_.Find("goblin"), &people_.Records()[0]);
  EXPECT_EQ(people_.Find("villager"), &people_.Records()[1]);
  EXPECT_TRUE(people_.IsRandomMove("goblin"));
  EXPECT_TRUE(people_.HasAI("goblin"));
  EXPECT_FALSE(people_.IsRandomMove("villager"));
  EXPECT_FALSE(people_.HasAI("villager"));  // present, with an empty AI list
  // An absent id gives the same false as a record with default values, so telling the two apart
  // takes Find. The empty id misses as well, because both records have a name.
  for (const char* absent : {"Goblin", "goblin ", "gob", "", "nothing"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(people_.Find(absent), nullptr);
    EXPECT_FALSE(people_.IsRandomMove(absent));
    EXPECT_FALSE(people_.HasAI(absent));
  }
}

TEST_F(PersonalTableTest, TheFirstOfTwoRecordsWithOneIdWins) {
  // The first record leaves out the AI list and random_move while the second sets them, so a
  // lookup that merged the two would turn these checks true.
  LoadCharacters(
      "begin\r\nname=goblin\r\nhp=5\r\nend\r\n"
      "begin\r\nid=goblin\r\nhp=50\r\nai_id=chase\r\nrandom_move=true\r\nend\r\n"
      "eof\r\n");
  ASSERT_EQ(people_.Records().size(), 2u);
  ASSERT_EQ(people_.Find("goblin"), &people_.Records()[0]);
  EXPECT_EQ(people_.Find("goblin")->hp, 5);
  EXPECT_FALSE(people_.IsRandomMove("goblin"));
  EXPECT_FALSE(people_.HasAI("goblin"));
}

TEST_F(PersonalTableTest, AShiftJisIdIsFoundByItsExactBytes) {
  // The table keeps ids in the bytes of the file, so a lookup has to pass Shift-JIS as well.
  const std::string goblin = Utf8ToSjis("ゴブリン");
  const std::string innkeeper = Utf8ToSjis("宿屋の主人");
  LoadCharacters("begin\r\nname=" + goblin + "\r\nai_id=chase\r\nend\r\nbegin\r\nname=" + innkeeper +
                 "\r\nrandom_move=true\r\nend\r\neof\r\n");
  EXPECT_TRUE(people_.HasAI(goblin));
  EXPECT_TRUE(people_.IsRandomMove(innkeeper));
  EXPECT_EQ(people_.Find("ゴブリン"), nullptr);  // the UTF-8 spelling is another id
}

TEST_F(PersonalTableTest, MissingFileReportsAndKeepsTheTable) {
  LoadCharacters("begin\r\nname=goblin\r\nend\r\neof\r\n");
  // Removed after a good load, so that the failed one has records to keep.
  std::filesystem::remove(root_ / "basic_data" / "personal_db.txt");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(people_.Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CPersonalDBMgr::Load");
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\personal_db.txt");
  EXPECT_NE(people_.Find("goblin"), nullptr);
}

TEST_F(PersonalTableTest, AReloadDropsTheEarlierRecordsAndTheProcessResetEmptiesTheTable) {
  LoadCharacters("begin\r\nname=goblin\r\nend\r\neof\r\n");
  LoadCharacters("begin\r\nname=villager\r\nend\r\neof\r\n");
  EXPECT_EQ(people_.Find("goblin"), nullptr);
  EXPECT_NE(people_.Find("villager"), nullptr);

  // Loads a table other than people_ from the file written last, which holds villager and no
  // goblin.
  ASSERT_TRUE(GetPersonalDBMgr().Load());
  EXPECT_NE(GetPersonalDBMgr().Find("villager"), nullptr);
  ResetProcessState();
  EXPECT_TRUE(GetPersonalDBMgr().Records().empty());
}

TEST(PersonalTableDemo, LoadsTheDemoCharacters) {
  // A plain TEST has no fixture to prepare it, so it resets the process state itself at the start
  // and the end.
  ResetProcessState();
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo/");
  CPersonalDBMgr people;
  ASSERT_TRUE(people.Load());
  for (const char* name : {"勇者", "村人", "村長", "商人", "宿屋の主人", "ゴブリン"}) {
    // The names here are UTF-8 and the table's ids are Shift-JIS, hence the conversion; failure
    // messages print the UTF-8 form to stay readable.
    const CPersonalDB* r = people.Find(Utf8ToSjis(name));
    ASSERT_NE(r, nullptr) << name;
    EXPECT_GT(r->hp, 0) << name;
    // The hp key sets both values and no key sets the level, so a loaded character has full hp and
    // level 0.
    EXPECT_EQ(r->hp, r->maxHp) << name;
    EXPECT_EQ(r->level, 0) << name;
  }
  const CPersonalDB* goblin = people.Find(Utf8ToSjis("ゴブリン"));
  ASSERT_NE(goblin, nullptr);
  EXPECT_TRUE(goblin->randomMove);
  EXPECT_EQ(goblin->exp, 6);
  EXPECT_EQ(goblin->gold, 8);
  EXPECT_FALSE(people.IsRandomMove(Utf8ToSjis("村長")));
  ResetProcessState();
}
