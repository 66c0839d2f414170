// Operands, comparisons, set_var and add_var over the three stores and the game's values, and the
// named words of a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "data/event_log.h"
#include "script/operand.h"
#include "script/script_fakes.h"
#include "script/script_parser.h"
#include "script/variable.h"
#include "test_support.h"

namespace {

using script_test::FakeHost;
using script_test::FakeObject;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

class Operands : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    host_.money = 120;
    host_.globals.Set("g.x", 7);
    host_.globals.Set("g.min", kMin);
    object_.variables.Set("s.y", 3);
    GetTemporaryVariables().Set("tmp.z", -4);
    host_.inputText = "42abc";
    host_.inputCancelled = true;
    object_.isLight = true;
    object_.lightOn = true;
  }
  void TearDown() override { ResetProcessState(); }

  std::int32_t Eval(const std::string& text) { return EvaluateOperand(text, &object_, &host_); }

  FakeHost host_;
  FakeObject object_{"npc"};
};

TEST_F(Operands, AWordIsANumberOrANameOptionallyNegatedOnce) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"5", 5},
      {"-5", -5},
      {"--5", -5},          // every '-' goes, the sign is taken once
      {"-5-3", -53},        // ... wherever it stands
      {"5-3", 5},           // not first: atoi stops at it
      {"+5", 0},            // no digit and no prefix first
      {" 5", 0},            // nor a space
      {"5abc", 5},
      {"007", 7},
      {"99999999999", kMax},  // saturates instead of wrapping
      {"2147483648", kMax},
      {"-99999999999", -kMax},
      {"-", 0},
      {"", 0},
      {"g.x", 7},
      {"-g.x", -7},
      {"-g.-x", -7},
      {"-g.min", kMin},     // the negation of the smallest value wraps to itself
      {"G.x", 0},           // prefixes are case-sensitive
      {"s.y", 3},
      {"tmp.z", -4},
      {"-tmp.z", 4},
      {"sys.money", 120},
      {"sys.gold", 120},
      {"sys.goldfish", 120},  // system names match as prefixes
      {"sys.hp", 0},          // not readable
      {"sys.input_box_number", 42},
      {"sys.input_box_cancel", 1},
      {"sys.enable_light", 1},
      {"sys.unknown", 0},
      {"x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.value) << c.text;
}

TEST_F(Operands, TheGamesValuesFollowTheHostAndTheObject) {
  host_.inputCancelled = false;
  host_.inputText = "  -12";  // read as atoi reads it
  object_.lightOn = false;
  EXPECT_EQ(Eval("sys.input_box_cancel"), 0);
  EXPECT_EQ(Eval("sys.input_box_number"), -12);
  EXPECT_EQ(Eval("sys.enable_light"), 0);
  object_.isLight = false;
  object_.lightOn = true;  // an object that is no light has no light on, whatever it says
  EXPECT_EQ(Eval("sys.enable_light"), 0);
  // Without an object or a host their names read as 0.
  EXPECT_EQ(EvaluateOperand("s.y", nullptr, &host_), 0);
  EXPECT_EQ(EvaluateOperand("g.x", &object_, nullptr), 0);
  EXPECT_EQ(EvaluateOperand("sys.money", &object_, nullptr), 0);
}

TEST_F(Operands, ReadingAMissingVariableCreatesItInItsOwnStore) {
  EXPECT_EQ(Eval("g.flag"), 0);
  EXPECT_EQ(host_.globals.Values().count("g.flag"), 1u);  // so the next save writes it
  EXPECT_EQ(Eval("-s.flag"), 0);
  EXPECT_EQ(object_.variables.Values().count("s.flag"), 1u);
  // The same name after each prefix is a different variable.
  SetVar("s.n", "1", &object_, &host_);
  SetVar("g.n", "2", &object_, &host_);
  SetVar("tmp.n", "3", &object_, &host_);
  EXPECT_EQ(Eval("s.n") * 100 + Eval("g.n") * 10 + Eval("tmp.n"), 123);
  // A name of no store creates nothing.
  const std::size_t globals = host_.globals.Values().size();
  Eval("G.n");
  Eval("n");
  EXPECT_EQ(host_.globals.Values().size(), globals);
}

TEST(Comparisons, FiveOperatorsOnSignedValuesAndNothingElse) {
  const struct {
    const char* op;
    std::int32_t a, b;
    bool holds;
  } cases[] = {
      {"==", 3, 3, true},  {"==", 3, 4, false}, {">", 4, 3, true},    {">", 3, 3, false},
      {"<", -1, 0, true},  {"<", 0, -1, false}, {">=", 3, 3, true},   {">=", 2, 3, false},
      {"<=", 3, 3, true},  {"<=", 4, 3, false}, {"<", kMin, kMax, true},
      {"!=", 3, 4, false}, {"=", 3, 3, false},  {"", 3, 3, false},    {"== ", 3, 3, false},
      {"=>", 4, 3, false}, {"EQ", 3, 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Compare(c.op, c.a, c.b), c.holds) << c.a << " " << c.op << " " << c.b;
}

TEST_F(Operands, SetVarWritesTheStoresAndTheLightOnly) {
  SetVar("s.a", "g.x", &object_, &host_);
  SetVar("g.a", "-s.y", &object_, &host_);
  SetVar("tmp.a", "99999999999", &object_, &host_);
  EXPECT_EQ(object_.variables.Get("s.a"), 7);
  EXPECT_EQ(host_.globals.Get("g.a"), -3);
  EXPECT_EQ(GetTemporaryVariables().Get("tmp.a"), kMax);

  // The game's values cannot be set, and names of no store are dropped.
  const std::size_t globals = host_.globals.Values().size();
  for (const char* name : {"sys.money", "sys.gold", "sys.hp", "sys.input_box_number", "G.a", "a", ""}) {
    SetVar(name, "5", &object_, &host_);
  }
  EXPECT_EQ(host_.money, 120);
  EXPECT_EQ(host_.hp, 10);
  EXPECT_EQ(host_.globals.Values().size(), globals);

  SetVar("sys.enable_light", "0", &object_, &host_);
  EXPECT_FALSE(object_.lightOn);
  SetVar("sys.enable_light", "-2", &object_, &host_);
  EXPECT_TRUE(object_.lightOn);
  object_.isLight = false;
  SetVar("sys.enable_light", "0", &object_, &host_);
  EXPECT_TRUE(object_.lightOn);  // no light: nothing to switch
}

TEST_F(Operands, AddVarAddsToTheStoresTheMoneyAndTheHitPoints) {
  AddVar("g.x", "3", &object_, &host_);
  AddVar("s.new", "-2", &object_, &host_);
  EXPECT_EQ(host_.globals.Get("g.x"), 10);
  EXPECT_EQ(object_.variables.Get("s.new"), -2);
  host_.globals.Set("g.big", kMax);
  AddVar("g.big", "1", &object_, &host_);
  EXPECT_EQ(host_.globals.Get("g.big"), kMin);  // 32-bit wrap, as written

  AddVar("sys.money", "-500", &object_, &host_);
  EXPECT_EQ(host_.money, 0);
  AddVar("sys.gold", "99999999999", &object_, &host_);
  EXPECT_EQ(host_.money, 9999);
  AddVar("sys.goldfish", "-9", &object_, &host_);
  EXPECT_EQ(host_.money, 9990);
  AddVar("sys.hp", "100", &object_, &host_);
  EXPECT_EQ(host_.hp, 20);
  AddVar("sys.hp", "-25", &object_, &host_);
  EXPECT_EQ(host_.hp, 0);
  object_.lightOn = true;
  AddVar("sys.enable_light", "-1", &object_, &host_);
  EXPECT_TRUE(object_.lightOn);
  AddVar("sys.input_box_cancel", "1", &object_, &host_);
  AddVar("G.x", "1", &object_, &host_);
  EXPECT_EQ(host_.globals.Values().count("G.x"), 0u);
}

TEST_F(Operands, TheLogNamesEveryChangedVariable) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "events.log";
  ASSERT_TRUE(EventLog::Get().Open(path.string()));
  SetVar("g.x", "5", &object_, &host_);
  SetVar("g.x", "5", &object_, &host_);   // unchanged: no line
  AddVar("s.y", "0", &object_, &host_);   // unchanged
  AddVar("tmp.z", "-1", &object_, &host_);
  SetVar("s.fresh", "0", &object_, &host_);  // 0 before and after
  AddVar("sys.money", "5", &object_, &host_);  // not a variable
  SetVar("g.max", "2147483647", &object_, &host_);
  AddVar("g.max", "1", &object_, &host_);
  EventLog::Get().Close();
  EXPECT_EQ(testing_support::ReadFile(path),
            "0 var g.x 7 5\n0 var tmp.z -4 -5\n0 var g.max 0 2147483647\n0 var g.max 2147483647 -2147483648\n");
}

TEST(ScriptParser, NamedWordsFillTheirFieldsAndLeaveTheRest) {
  const CScriptParser fresh;
  EXPECT_EQ(fresh.fileName, "");
  EXPECT_EQ(fresh.name, "");
  EXPECT_EQ(fresh.axis, "");
  EXPECT_EQ(fresh.color.x + fresh.color.y + fresh.color.z + fresh.color.w, 0.0f);
  EXPECT_EQ(fresh.pos.x + fresh.pos.y + fresh.pos.z, 0.0f);
  EXPECT_EQ(fresh.at.x + fresh.at.y + fresh.at.z, 0.0f);
  EXPECT_EQ(fresh.radius, 1.0f);
  EXPECT_EQ(fresh.max, 1.0f);
  EXPECT_EQ(fresh.speed, 0.1f);
  EXPECT_EQ(fresh.angleY, 0);
  EXPECT_EQ(fresh.phi, 30);
  EXPECT_EQ(fresh.theta, 0);

  CScriptParser p;
  p.Parse({"load_scene", "file_name=field.txt", "pos=1.5,-2,3", "angle_y=90.7", "name=n", "axis=y", "color=1,2,3,4",
           "at=4,5,6", "radius=2.5", "max=90", "speed=-3", "phi=10", "theta=-20"});
  EXPECT_EQ(p.fileName, "field.txt");
  EXPECT_EQ(p.name, "n");
  EXPECT_EQ(p.axis, "y");
  EXPECT_EQ(p.color.x, 1.0f);
  EXPECT_EQ(p.color.w, 4.0f);
  EXPECT_EQ(p.pos.x, 1.5f);
  EXPECT_EQ(p.pos.y, -2.0f);
  EXPECT_EQ(p.pos.z, 3.0f);
  EXPECT_EQ(p.at.z, 6.0f);
  EXPECT_EQ(p.radius, 2.5f);
  EXPECT_EQ(p.max, 90.0f);
  EXPECT_EQ(p.speed, -3.0f);
  EXPECT_EQ(p.angleY, 90);  // whole degrees, read as a decimal integer
  EXPECT_EQ(p.phi, 10);
  EXPECT_EQ(p.theta, -20);

  // Later words override earlier ones; unknown keys, words without a value, a list with too few
  // parts and keys of another case change nothing.
  p.Parse({"speed=1", "speed=2", "size=9", "max", "max=", "=5", "pos=7,8", "Axis=x", "color=9"});
  EXPECT_EQ(p.speed, 2.0f);
  EXPECT_EQ(p.max, 90.0f);
  EXPECT_EQ(p.pos.x, 1.5f);
  EXPECT_EQ(p.axis, "y");
  EXPECT_EQ(p.color.x, 1.0f);
  // Runs of '=' split as one, as the table files split them.
  p.ParseWord("speed==4");
  EXPECT_EQ(p.speed, 4.0f);
}

}  // namespace
