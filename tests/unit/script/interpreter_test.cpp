// The interpreter: a script goes in, and what it asked of the world and the game comes out turn
// by turn (host calls, modes, the message, the program counter, the current object, variables,
// the event log), with the fatal exits of scripts naming the file and line that caused them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/event_log.h"
#include "data/process_exit.h"
#include "script/script_fakes.h"
#include "script/script_mgr.h"
#include "script/variable.h"
#include "sound/sound_table.h"

namespace {

using script_test::FakeHost;
using script_test::FakeObject;
using Calls = std::vector<std::string>;

// The event log of the test that runs (the death tests' child reads it back).
std::string g_logPath;

// Runs small scripts through ScriptMgr against a fake host and two fake objects, and checks what
// they recorded. Load writes the script under the data root and builds a new ScriptMgr; Turn then
// runs one Update and returns the calls of that turn. The host and the objects record into one
// shared list, so the order of calls between them is checked too. State kept in the host, such as
// messages, globals and items, outlives a Load, while the script's own position does not. The
// event log is read back from disk to check jumps, variable changes and fatal lines.
class Interpreter : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    logPath_ = (temp_.path() / "events.log").string();
    // The exit hook is a plain function without access to the fixture, so the path is kept in a
    // global as well.
    g_logPath = logPath_;
    ASSERT_TRUE(EventLog::Get().Open(logPath_));
    // Only the door is registered for op_other_object to find; the owner reaches the script
    // through SetOwner in Load.
    host_.AddObject(door_);
  }

  // Loads text as script\FILE with the owner as owner and current object.
  ScriptMgr& Load(const std::string& text, const std::string& file = "s.txt") {
    Write("script/" + file, text);
    script_ = std::make_unique<ScriptMgr>(&host_);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // reference.
    EXPECT_TRUE(script_->Load(file));
    script_->SetOwner(&owner_);
    return *script_;
  }
  // One turn; the calls it made.
  Calls Turn() {
    // Emptied in place: both fake objects hold the address of this list.
    host_.calls.clear();
    script_->Update();
    return host_.calls;
  }
  // The event log's lines without their frame number.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string text = testing_support::ReadFile(logPath_);
    for (std::size_t at = 0; at < text.size();) {
      // Without a final newline, end is npos: substr then takes the rest of the text and at is set
      // to the size, which ends the loop.
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      // A line without a space is kept whole, as npos + 1 wraps round to 0.
      lines.push_back(line.substr(line.find(' ') + 1));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

  Calls calls_;
  // Has to stay above the two objects, which are given the address of its calls.
  FakeHost host_;
  FakeObject owner_{"owner", &host_.calls};
  FakeObject door_{"door", &host_.calls};
  std::unique_ptr<ScriptMgr> script_;
  std::string logPath_;
};

TEST_F(Interpreter, AConversationWaitsForItsTriggerTalksAndStartsAgain) {
  Load("click_wait\nface_to_player\nこんにちは\nmsg \"two words\" ignored\nmsg_wait\nmsg_clear\nend\n");
  EXPECT_EQ(Turn(), (Calls{"owner: WaitClick"}));
  EXPECT_EQ(script_->GetProgramCounter(), 1);
  EXPECT_EQ(Turn(), (Calls{"owner: FacePlayer"}));
  EXPECT_EQ(Turn(), (Calls{"MessageWait"}));
  // A line that is no command is shown whole; msg shows its one word.
  EXPECT_EQ(host_.message, "こんにちは\ntwo words\n");
  EXPECT_EQ(script_->GetProgramCounter(), 5);
  EXPECT_EQ(script_->GetCurrentLineNumber(), 6);
  EXPECT_EQ(Turn(), (Calls{}));
  EXPECT_EQ(host_.message, "");
  EXPECT_EQ(script_->GetProgramCounter(), 0);
  EXPECT_EQ(Turn(), (Calls{"owner: WaitClick"}));
}

TEST_F(Interpreter, AScriptOfMessageLinesShowsThemAllInEveryTurn) {
  // A line that starts like a label but has a second word is shown as text when the script runs
  // onto it. Nothing clears the message between turns, so the second turn appends the same two
  // lines, and end keeps "never" from being reached.
  Load("one\n*label two\nend\nnever\n");
  script_->Update();
  script_->Update();
  EXPECT_EQ(host_.message, "one\n*label two\none\n*label two\n");
}

// Continue runs the next line in the same turn, Yield ends the turn with the counter on the next
// line, and Restart ends it with the counter at 0.
enum class Result { Continue, Yield, Restart };

struct CommandCase {
  std::string line;
  Calls calls;
  Result result;
};

TEST_F(Interpreter, EachCommandAsksTheHostOrTheObjectAndContinuesOrYields) {
  // The rows also fix how arguments are read: a missing number is 0 and a missing word is empty,
  // except that rot falls back to speed 0.1 and max 1. Of a repeated key the last counts, so move
  // gets 0.5, and flags accept just the exact word "true".
  const std::vector<CommandCase> cases = {
      {"title", {"Title"}, Result::Restart},
      {"ending", {"Ending"}, Result::Restart},
      {"load_scene file_name=field.txt pos=1,2.5,-3 angle_y=90", {"RequestSceneChange field.txt 1,2.5,-3 90"},
       Result::Restart},
      {"load_scene", {"RequestSceneChange  0,0,0 0"}, Result::Restart},
      {"go_menu", {"GoMenu"}, Result::Yield},
      {"do_shop", {"DoShop"}, Result::Yield},
      {"save_point", {"SavePoint"}, Result::Yield},
      {"msg_wait", {"MessageWait"}, Result::Yield},
      {"transition_in", {"TransitionIn"}, Result::Yield},
      {"transition_out", {"TransitionOut"}, Result::Yield},
      {"input_box_do", {"OpenInputBox"}, Result::Yield},
      {"wait_all 30", {"WaitAll 30"}, Result::Yield},
      {"wait_all", {"WaitAll 0"}, Result::Yield},
      {"wait 30", {"owner: Wait 30"}, Result::Yield},
      {"wait", {"owner: Wait 0"}, Result::Yield},
      {"click_wait", {"owner: WaitClick"}, Result::Yield},
      {"contact_wait", {"owner: WaitTouch"}, Result::Yield},
      {"face_to_player", {"owner: FacePlayer"}, Result::Yield},
      {"rot speed=-3 max=90 axis=y", {"owner: StartRotate -3 90 y"}, Result::Yield},
      {"rot", {"owner: StartRotate 0.1 1 "}, Result::Yield},
      {"move axis=x speed=2 max=10 speed=0.5", {"owner: StartMove 0.5 10 x"}, Result::Yield},
      {"display false", {"owner: SetDisplay false"}, Result::Continue},
      {"display TRUE", {"owner: SetDisplay false"}, Result::Continue},
      {"display", {"owner: SetDisplay false"}, Result::Continue},
      {"display true", {"owner: SetDisplay true"}, Result::Continue},
      {"change_model hero", {"owner: SetModel hero"}, Result::Continue},
      {"load_bgm town.mid", {"LoadBgm town.mid"}, Result::Continue},
      {"load_bgm_id title", {"LoadBgmId title"}, Result::Continue},
      {"play_bgm", {"PlayBgm"}, Result::Continue},
      {"stop_bgm", {"StopBgm"}, Result::Continue},
      {"store_bgm", {"StoreBgm"}, Result::Continue},
      {"pull_out_bgm", {"PullOutBgm"}, Result::Continue},
      {"play_sound decision", {"PlaySound decision"}, Result::Continue},
      {"input_box_set_caption \"お名前は\"", {"SetInputBoxCaption お名前は"}, Result::Continue},
      {"input_box_set_value hero", {"SetInputBoxValue hero"}, Result::Continue},
      {"set_player_name", {"SetPlayerNameFromInputBox "}, Result::Continue},
      {"on", {"EnableControl"}, Result::Continue},
      {"off", {"DisableControl"}, Result::Continue},
      {"disp_money true", {"SetMoneyVisible true"}, Result::Continue},
      {"disp_money 1", {"SetMoneyVisible false"}, Result::Continue},
      {"add_item potion 3", {"AddItem potion 3"}, Result::Continue},
      {"add_item potion", {"AddItem potion 0"}, Result::Continue},  // the missing word reads as ""
      {"init_shop", {"InitShop"}, Result::Continue},
      {"add_shop_item potion", {"AddShopItem potion"}, Result::Continue},
      {"init_select 2", {"InitSelect 2"}, Result::Continue},
      {"add_select はい *yes", {"AddSelect はい *yes"}, Result::Continue},
      {"add_select_ex sword *buy 5 extra", {"AddSelectWithCount sword *buy 5"}, Result::Continue},
      {"add_select_ex sword", {"AddSelectWithCount sword  0"}, Result::Continue},
      {"msg_clear", {}, Result::Continue},
      {"op_self_object", {}, Result::Continue},
      // Words are exact and case-sensitive.
      {"Title", {}, Result::Continue},
      {"end_x", {}, Result::Continue},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Assigned rather than rebuilt, so the list the objects point to keeps its address.
    host_ = FakeHost();
    host_.message = "before\n";
    Load(c.line + "\nmsg after\nend\n");
    EXPECT_EQ(Turn(), c.calls);
    // Both checks are needed to tell the three results apart. Continue and Restart each leave the
    // counter at 0, the first through the end line, but only Continue shows "after"; Yield shows
    // nothing and leaves the counter at 1.
    const bool continued = host_.message.find("after\n") != std::string::npos;
    EXPECT_EQ(continued, c.result == Result::Continue);
    EXPECT_EQ(script_->GetProgramCounter(), c.result == Result::Yield ? 1 : 0);
  }
}

TEST_F(Interpreter, UnknownWordsAreMessageTextAndAMsgLineShowsOneWord) {
  // Line by line this gives "Msg hi", an empty line for msg without a word, "a", an empty line for
  // the quoted empty word, the unknown line with its quotes kept, and "a  b" with both inner
  // spaces.
  Load("Msg hi\nmsg\nmsg a b c\nmsg \"\"\n\"\" x\n  msg  \"a  b\"   c\nend\n");
  Turn();
  EXPECT_EQ(host_.message, "Msg hi\n\na\n\n\"\" x\na  b\n");
}

TEST_F(Interpreter, IfVarJumpsWhenTheComparisonFailsAndGoesOnAfterTheLabel) {
  // An unset global reads as 0, so the first turn goes on without a jump and leaves the last label
  // empty. With g.x at 1 the test fails and the jump is taken, which is the one line in the log.
  Load("if_var g.x == 0 *no\nmsg yes\nend\n*no\nmsg no\nend\n");
  Turn();
  EXPECT_EQ(host_.message, "yes\n");
  EXPECT_EQ(script_->GetLastLabel(), "");
  host_.message.clear();
  host_.globals.Set("g.x", 1);
  Turn();
  EXPECT_EQ(host_.message, "no\n");
  EXPECT_EQ(script_->GetLastLabel(), "*no");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"script s.txt:1 jump *no"}));
}

TEST_F(Interpreter, MerelyTestingAGlobalCreatesIt) {
  // An operand may be a variable with a minus sign. Both sides read as 0, and afterwards both
  // exist, the global in the host and s.count in the owner.
  Load("if_var g.seen == -s.count *x\nend\n*x\nend\n");
  Turn();
  EXPECT_EQ(host_.globals.Values().count("g.seen"), 1u);
  EXPECT_EQ(owner_.variables.Values().count("s.count"), 1u);
}

TEST_F(Interpreter, VariablesActOnTheCurrentObject) {
  Load("set_var s.n 5\nadd_var s.n -2\nset_var g.copy s.n\nadd_var tmp.turns 1\nop_other_object door\nset_var s.n 9\n"
       "op_self_object\nadd_var sys.money 50\nend\n");
  host_.money = 10;
  Turn();
  Turn();
  EXPECT_EQ(owner_.variables.Get("s.n"), 3);
  EXPECT_EQ(door_.variables.Get("s.n"), 9);
  EXPECT_EQ(host_.globals.Get("g.copy"), 3);
  EXPECT_EQ(GetTemporaryVariables().Get("tmp.turns"), 2);
  EXPECT_EQ(host_.money, 110);
  // A write that changes nothing is not logged: in the second turn g.copy stays 3 and the door's
  // s.n stays 9, so only three lines follow. The money went from 10 to 110 without a var line.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "var s.n 0 5", "var s.n 5 3", "var g.copy 0 3", "var tmp.turns 0 1", "var s.n 0 9",
                            "var s.n 3 5", "var s.n 5 3", "var tmp.turns 1 2"}));
}

TEST_F(Interpreter, IfItemComparesThePlayersCountWithAnOperand) {
  Load("if_item potion >= g.need *lack\nmsg enough\nend\n*lack\nmsg lack\nend\n");
  host_.globals.Set("g.need", 2);
  host_.items["potion"] = 2;
  Turn();
  host_.items["potion"] = 1;
  Turn();
  EXPECT_EQ(host_.message, "enough\nlack\n");
}

TEST_F(Interpreter, EventChecksTakeTheirNoticeAndJumpWhenItIsThere) {
  Load("if_dead_npc boss *won\nif_use_item key *open\nmsg nothing\nend\n*won\nmsg won\nend\n*open\nmsg open\nend\n");
  // A check removes one matching notice, so the two for boss serve two turns. The third turn finds
  // the key, the fourth finds nothing, and the notice for x stays. Unlike if_var, these commands
  // jump when the check succeeds.
  host_.events = {{"if_use_item", "key"}, {"if_dead_npc", "boss"}, {"if_dead_npc", "boss"}, {"if_dead_npc", "x"}};
  Turn();
  Turn();
  Turn();
  Turn();
  EXPECT_EQ(host_.message, "won\nwon\nopen\nnothing\n");
  EXPECT_EQ(host_.events, (std::vector<std::pair<std::string, std::string>>{{"if_dead_npc", "x"}}));
}

TEST_F(Interpreter, AChoiceWaitsForItsDecisionThenJumpsToTheChosenLabel) {
  Load("init_select 2\nadd_select はい *yes\nadd_select いいえ *no\ndo_select\njump_select\nend\n"
       "*yes\nmsg Y\nend\n*no\nmsg N\nend\n");
  EXPECT_EQ(Turn(), (Calls{"InitSelect 2", "AddSelect はい *yes", "AddSelect いいえ *no", "DoSelect"}));
  EXPECT_EQ(host_.modes, (Calls{"DoSelect"}));
  // do_select ends the turn with the counter on jump_select (index 4), so the chosen id is read
  // only in the next turn, once the player has decided.
  EXPECT_EQ(script_->GetProgramCounter(), 4);
  host_.decidedId = "*no";
  Turn();
  EXPECT_EQ(host_.message, "N\n");
  EXPECT_EQ(script_->GetLastLabel(), "*no");
}

TEST_F(Interpreter, AChoiceOfNoCellsIsSkippedAndACellWithoutAnIdJumpsNowhere) {
  // With no cells to choose from, do_select neither enters its mode nor yields, since the player
  // could never decide. An empty id makes jump_select fall through to the next line. Both are
  // logged, and all of it happens in one turn.
  Load("init_select 0\ndo_select\njump_select\nmsg after\nend\n");
  host_.decidedId = "";
  EXPECT_EQ(Turn(), (Calls{"InitSelect 0"}));
  EXPECT_TRUE(host_.modes.empty());
  EXPECT_EQ(host_.message, "after\n");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"script s.txt:2 empty-select", "script s.txt:3 no-select-id"}));
}

TEST_F(Interpreter, TheOtherObjectStaysCurrentAcrossEndUntilOpSelfObject) {
  Load("set_var s.runs 1\nop_other_object door\nwait 30\nend\n");
  EXPECT_EQ(Turn(), (Calls{"door: Wait 30"}));
  EXPECT_EQ(script_->GetCurrentObject(), &door_);
  Turn();  // "end"
  EXPECT_EQ(script_->GetCurrentObject(), &door_);
  Turn();  // the next run starts with the door as its current object
  // The door's 1 comes from the third turn, the owner's from the first: the same line wrote to two
  // objects.
  EXPECT_EQ(door_.variables.Get("s.runs"), 1);
  EXPECT_EQ(owner_.variables.Get("s.runs"), 1);

  Load("op_other_object door\nop_self_object\nwait 1\nend\n");
  EXPECT_EQ(Turn(), (Calls{"owner: Wait 1"}));
}

TEST_F(Interpreter, DeleteKillsTheCurrentObjectAndReturnsToTheOwner) {
  // delete also ends the run: the counter returns to 0 and "never" is not shown. When the owner
  // deletes itself it remains the current object.
  Load("op_other_object door\ndelete\nmsg never\n");
  EXPECT_EQ(Turn(), (Calls{"door: Kill"}));
  EXPECT_TRUE(door_.killed);
  EXPECT_FALSE(owner_.killed);
  EXPECT_EQ(script_->GetCurrentObject(), &owner_);
  EXPECT_EQ(script_->GetProgramCounter(), 0);
  EXPECT_EQ(host_.message, "");

  Load("delete\nmsg never\n");
  EXPECT_EQ(Turn(), (Calls{"owner: Kill"}));
  EXPECT_EQ(script_->GetCurrentObject(), &owner_);
}

TEST_F(Interpreter, AScriptWithoutItsObjectOrHostRunsNothing) {
  Load("msg a\nend\n");
  script_->ForgetObject(&owner_);  // the owner left the world
  EXPECT_FALSE(script_->Update2());
  script_->Update();
  EXPECT_EQ(host_.message, "");

  Write("script/quiet.txt", "msg a\nend\n");
  // Built without a host, the script loads but does not run a line, so its counter stays at 0.
  ScriptMgr unplayed;
  ASSERT_TRUE(unplayed.Load("quiet.txt"));
  unplayed.SetOwner(&owner_);
  unplayed.Update();
  EXPECT_FALSE(unplayed.Update2());
  EXPECT_EQ(unplayed.GetProgramCounter(), 0);

  ScriptMgr empty(&host_);
  empty.SetOwner(&owner_);
  empty.Update();
  EXPECT_EQ(host_.message, "");
}

TEST_F(Interpreter, AProgramCounterOutsideTheLinesStartsAgain) {
  Load("msg a\nend\n");
  // A turn with a bad counter only resets it. After -1 the first Update shows nothing and the
  // second shows "a"; had the first gone on to run the script, the message would hold "a" twice.
  script_->SetProgramCounter(99);
  EXPECT_FALSE(script_->Update2());
  EXPECT_EQ(script_->GetProgramCounter(), 0);
  script_->SetProgramCounter(-1);
  script_->Update();
  script_->Update();
  EXPECT_EQ(host_.message, "a\n");
}

TEST_F(Interpreter, ALoopWithoutAYieldingLineEndsItsTurnAtTheBoundAndGoesOn) {
  EventLog::Get().Close();  // a var line per add_var would be 100,000 lines
  Load("goto *loop\n*loop\nadd_var tmp.n 1\ngoto *loop\n");
  script_->Update();
  EXPECT_EQ(GetTemporaryVariables().Get("tmp.n"), kMaxLinesPerTurn / 2);
  EXPECT_EQ(script_->GetCurrentLineNumber(), 4);  // the position is kept
  script_->Update();
  EXPECT_EQ(GetTemporaryVariables().Get("tmp.n"), kMaxLinesPerTurn);
}

TEST_F(Interpreter, TheOverrunIsLoggedOnceUntilTheScriptYieldsAgain) {
  Load("goto *loop\n*loop\nif_var g.stop == 0 *done\ngoto *loop\n*done\nend\n", "loop.txt");
  // The first overrun is logged and the second is not. With g.stop at 1 the third turn reaches end
  // by itself, which arms the notice again for the fourth.
  script_->Update();
  script_->Update();
  host_.globals.Set("g.stop", 1);
  script_->Update();
  host_.globals.Set("g.stop", 0);
  script_->Update();
  std::vector<std::string> overruns;
  // Other events, such as the jump to *done, are in the log too, so only the overrun lines are
  // compared.
  for (const std::string& line : LogLines()) {
    if (line.find("overrun") != std::string::npos) overruns.push_back(line);
  }
  EXPECT_EQ(overruns, (std::vector<std::string>{"script loop.txt:4 overrun", "script loop.txt:4 overrun"}));
}

TEST_F(Interpreter, TheTraceNamesEveryExecutedLine) {
  Load("// comment\nclick_wait\n\nhello\ngoto *a\n*a\nend\n", "npc.txt");
  // The trace is a setting outside the script object, so it has to be switched off again or it
  // would carry over into later tests. The last turn runs click_wait untraced and adds no line.
  SetScriptTrace(true);
  Turn();
  Turn();
  SetScriptTrace(false);
  Turn();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"script npc.txt:2 click_wait", "script npc.txt:4 hello",
                                                  "script npc.txt:5 goto", "script npc.txt:5 jump *a",
                                                  "script npc.txt:7 end"}));
}

TEST_F(Interpreter, ALabelWithATrailByteBackslashIsFoundWhole) {
  const std::string so = "\x83\x5C";  // ソ
  // The second byte of this character equals a backslash. The first label is the wanted one plus a
  // real backslash, so a search that matched only the beginning would show "wrong".
  Load("goto *" + so + "\nend\n*" + so + "\\\nmsg wrong\nend\n*" + so + "\nmsg right\nend\n");
  Turn();
  EXPECT_EQ(host_.message, "right\n");
}

// The death tests' child prints what the parent checks: the last box, and the log's last line.
void PrintLastBoxAndLog(int code) {
  auto* backend = static_cast<platform::NullBackend*>(platform::Get().backend);
  const auto& boxes = backend->MessageBox().boxes;
  std::fprintf(stderr, "exit %d", code);
  if (!boxes.empty()) std::fprintf(stderr, " box [%s] [%s]", boxes.back().caption.c_str(), boxes.back().text.c_str());
  std::string log = testing_support::ReadFile(g_logPath);
  // Without the final newline, rfind finds the break before the last line. In a log of one line it
  // finds none, and npos + 1 gives 0, the start.
  if (!log.empty()) log.pop_back();
  std::fprintf(stderr, "\nlog [%s]\n", log.substr(log.rfind('\n') + 1).c_str());
}

TEST_F(Interpreter, FatalErrorsKeepTheirBoxAndNameTheScriptLine) {
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so it has its own fixture and event log.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    std::string script;
    const char* line;
    std::string box;  // a pattern of the box the child shows
  } cases[] = {
      {"missing label", "msg a\n\ngoto *gone\n", "3", " box \\[ScriptMgr::Search\\] \\[ラベルが見つかりません:\\*gone\\]"},
      {"missing unique id", "op_other_object nobody\n", "1",
       " box \\[ScriptMgr::Update2\\] \\[ユニークIDが見つかりませんでした:nobody\\]"},
      {"a jump of a choice to a missing label", "jump_select\n", "1",
       " box \\[ScriptMgr::Search\\] \\[ラベルが見つかりません:\\*x\\]"},
      {"music that cannot be loaded", "msg a\nload_bgm gone.mid\n", "2", ""},
      {"a fatal raised inside the host", "\n\n\nplay_sound nope\n", "4",
       " box \\[CSoundDBMgr::Play\\] \\[IDが存在しません:nope\\]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.script, "village.txt");
    // These host settings serve single rows: the id is a label the jump_select script lacks, and
    // the refused music makes load_bgm fatal.
    host_.decidedId = "*x";
    host_.bgmLoads = false;
    // The game's host plays through the sound table, whose unknown id is fatal.
    host_.onPlaySound = [](const std::string& id) { GetSoundDBMgr().Play(id); };
    // The hook is set inside the statement, so it exists only in the child. Its output has to
    // follow the fatal message, and an empty box pattern means that no box was shown.
    EXPECT_EXIT(
        {
          SetExitHook(PrintLastBoxAndLog);
          script_->Update();
        },
        testing::ExitedWithCode(1),
        std::string("fatal exit 1 \\(at village.txt:") + c.line + "\\)\nexit 1" + c.box +
            "\nlog \\[[0-9]+ fatal 1 \\(at village.txt:" + c.line + "\\)\\]");
  }
}

TEST_F(Interpreter, OutsideAScriptLineAFatalExitNamesNoLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Load("play_sound a\nend\n");
  script_->Update();  // the line is over: its context with it
  // The pattern matches only an empty error output, so a script line left over from the finished
  // turn would make this fail.
  EXPECT_EXIT(ExitProcess(1), testing::ExitedWithCode(1), "^$");
}

}  // namespace
