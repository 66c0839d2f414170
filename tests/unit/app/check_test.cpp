// The data checker on the demo and on damaged copies of it: each damage gives its one line with
// the file and line the author has to look at; the undamaged demo gives none. The report's own
// order, duplicates and count line, and the number forms that read as 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/check/check.h"
#include "app/check/check_local.h"
#include "core/process_state.h"
#include "data/sjis.h"
#include "game/demo_game_support.h"
#include "test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// One damage: in file (relative to the root, '/' separated), the first occurrence of from
// becomes to; an empty from appends to at the end, "*" replaces the whole file. The text is UTF-8 and is written in
// Shift-JIS, as the data files are.
struct Edit {
  // The path takes forward slashes because it is joined to the root as a file system path;
  // GameName makes the backslash form that the report prints.
  std::string file;
  std::string from;
  std::string to;
};

// The damage and the line it must give: "FILE:LINE: " + message (a prefix of the line), LINE
// being the line of lineFile whose text holds lineText (its last occurrence after the edits).
struct DamageCase {
  // Becomes the last part of the generated test's name, so it has to be unique in the table and
  // made of letters, digits or underscores.
  const char* name;
  std::vector<Edit> edits;
  // Need not be a file that was edited. MissingTexture edits house.dae, but its line is expected
  // in model_db.txt, at the record that names the model.
  std::string lineFile;  // '/' separated, relative to the root
  std::string lineText;
  std::string message;
  // Compared with "no problem was counted" at the end of the test: a case with true must give
  // warnings alone, and a case with false must give at least one problem.
  bool warningOnly = false;  // the check still passes
};

// Returns the number, counted from 1, of the last line that contains the text, or 0 when none
// does. The search goes on after a match, so text that an edit appended wins over an equal text
// higher up.
int LineOf(const std::filesystem::path& file, const std::string& textUtf8) {
  const std::string bytes = ReadFile(file);
  // The files are compared as bytes, so the wanted text has to be in their encoding first;
  // Japanese text in UTF-8 would not match.
  const std::string text = Utf8ToSjis(textUtf8);
  int line = 1, found = 0;
  std::size_t start = 0;
  // The equal sign lets a last line without a line break be searched too. For "a\nb", of 3 bytes,
  // the starts are 0 and 2; the second line ends at 3, start becomes 4 and the loop stops.
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // Without this, end + 1 would wrap round to 0 on the last line and the loop would start again
    // from the top.
    if (end == std::string::npos) end = bytes.size();
    if (bytes.substr(start, end - start).find(text) != std::string::npos) found = line;
    start = end + 1;
    ++line;
  }
  return found;
}

// Makes one edit by reading the whole file, changing it in memory and writing it back. It returns
// void because ASSERT_NE needs that, and the assertion leaves only this function, so callers wrap
// the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void Apply(const std::filesystem::path& root, const Edit& edit) {
  const std::filesystem::path path = root / edit.file;
  std::string bytes = ReadFile(path);
  if (edit.from == "*") {
    bytes = Utf8ToSjis(edit.to);
  } else if (edit.from.empty()) {
    // Ends an unfinished last line first; otherwise the appended text would become part of that
    // line instead of a line of its own.
    if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
    bytes += Utf8ToSjis(edit.to);
  } else {
    const std::string from = Utf8ToSjis(edit.from);
    const std::size_t at = bytes.find(from);
    // Stops a case whose text has since gone from the demo data. Going on would call replace with
    // npos, which throws, and the message here says which text to look for.
    ASSERT_NE(at, std::string::npos) << edit.file << " no longer holds \"" << edit.from << "\"";
    bytes.replace(at, from.size(), Utf8ToSjis(edit.to));
  }
  // Binary mode keeps the CRLF line ends as they are. The stream is a temporary, so the file is
  // flushed and closed at the end of this statement, before LineOf or the checker reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Takes the sorted form of the report and formats each entry as the checker does, so the tests
// compare complete lines and not single fields.
std::vector<std::string> Lines(const CCheckReport& report) {
  std::vector<std::string> lines;
  for (const CheckProblem& problem : report.Sorted()) lines.push_back(CCheckReport::FormatLine(problem));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Turns a path of the case table into the form used in the report: "script/merchant.txt" becomes
// "script\merchant.txt".
std::string GameName(const std::string& file) {
  std::string name = file;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// Process-wide state is reset on both sides of each test, so that a check neither sees what an
// earlier test left nor hands its own state to the next one. The damage is done to a copy of the
// demo in the fixture's temporary directory, which leaves the source demo as it is.
class CheckTest : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }

  std::filesystem::path CopyDemo() { return demo_game::CopyDemoRoot(dir_.path()); }
  CCheckReport Check(const std::filesystem::path& root) {
    CCheckReport report;
    CheckDataRoot(root.string() + "/", report);
    return report;
  }

  TempDir dir_;
};

// The baseline of the damage cases: as the untouched copy gives no line at all, whatever a damaged
// copy reports comes from its edits.
TEST_F(CheckTest, TheDemoHasNoProblemAndNoWarning) {
  const CCheckReport report = Check(CopyDemo());
  EXPECT_EQ(report.ProblemCount(), 0u) << Joined(Lines(report));
  EXPECT_EQ(report.WarningCount(), 0u) << Joined(Lines(report));
}

class DamagedDemoTest : public CheckTest, public testing::WithParamInterface<DamageCase> {};

// Applies all edits of the case, looks up the line number in the edited file, and only then runs
// the checker, whose report must hold a line beginning with the expected file, number and message.
TEST_P(DamagedDemoTest, GivesItsLine) {
  const DamageCase& c = GetParam();
  const std::filesystem::path root = CopyDemo();
  for (const Edit& edit : c.edits) ASSERT_NO_FATAL_FAILURE(Apply(root, edit));
  // Has to come after the edits, since they can add lines: UsableItemNobodyHandles inserts
  // "use=true" as a new line and expects the problem there. A result of 0 means that the case
  // names a text its file does not hold.
  const int line = LineOf(root / c.lineFile, c.lineText);
  ASSERT_GT(line, 0) << c.lineFile << " holds no \"" << c.lineText << "\"";
  const std::string expected = GameName(c.lineFile) + ":" + std::to_string(line) + ": " + c.message;

  const CCheckReport report = Check(root);
  const std::vector<std::string> lines = Lines(report);
  bool found = false;
  for (const std::string& l : lines) found = found || l.rfind(expected, 0) == 0;
  EXPECT_TRUE(found) << "expected a line beginning\n  " << expected << "\ngot\n" << Joined(lines);
  // Further lines are allowed, as one damage can have several consequences; what is fixed is
  // whether any of them is a problem or all are warnings.
  EXPECT_EQ(report.ProblemCount() == 0, c.warningOnly) << Joined(lines);
}

// Each row damages one thing. Where a record is renamed, the expected line is the reference left
// behind: MissingAiRecord edits ai_db.txt but expects the line in personal_db.txt. MissingLabel
// includes the line breaks around the label so that the edit hits the label itself and not the
// jump that names it. UnknownCharacterInScene puts an x before whatever id follows, so its message
// stops after that x.
const DamageCase kDamages[] = {
    {"MissingModelFile", {{"basic_data/model_db.txt", "path=lamp\\lamp.dae", "path=lamp\\lamp_gone.dae"}},
     "basic_data/model_db.txt", "path=lamp\\lamp_gone.dae", "model file \"model\\lamp\\lamp_gone.dae\" is missing"},
    {"MissingTexture", {{"model/house/house.dae", "wall.png", "wall_gone.png"}}, "basic_data/model_db.txt",
     "path=house\\house.dae", "texture \"model\\house\\wall_gone.png\" is missing"},
    {"WrongTechnique", {{"fxfile/Lambert.fx", "#technique LambertShadingTec", "#technique Other"}},
     "fxfile/Lambert.fx", "#technique Other", "the technique is \"Other\""},
    {"RefusedModelPath", {{"basic_data/model_db.txt", "path=sword\\sword.dae", "path=..\\..\\sword.dae"}},
     "basic_data/model_db.txt", "path=..\\..\\sword.dae",
     "model file \"model\\..\\..\\sword.dae\" is refused: it lies outside the data root"},
    {"ModelFoundOnlyByCase", {{"basic_data/model_db.txt", "path=hero\\hero.dae", "path=hero\\HERO.dae"}},
     "basic_data/model_db.txt", "path=hero\\HERO.dae",
     "warning: model file \"model\\hero\\HERO.dae\" is found only by ignoring letter case", true},
    {"UnknownSoundInScript", {{"script/village_gate.txt", "play_sound door", "play_sound dor"}},
     "script/village_gate.txt", "play_sound dor", "sound id \"dor\" is not in basic_data\\sound_db.txt"},
    {"MissingLabel", {{"script/common_script.txt", "\r\n*after_door\r\n", "\r\n*after_dor\r\n"}}, "script/common_script.txt",
     "if_var tmp.door < 1 *after_door", "label \"*after_door\" of if_var is missing"},
    {"MisspeltCommand", {{"script/common_script.txt", "transition_out", "transiton_out"}},
     "script/common_script.txt", "transiton_out",
     "\"transiton_out\" is no command (did you mean \"transition_out\"?)"},
    {"CommandInOtherCase", {{"script/merchant.txt", "", "Msg_Clear\r\n"}}, "script/merchant.txt", "Msg_Clear",
     "\"Msg_Clear\" is no command (did you mean \"msg_clear\"?)"},
    {"TabIndentedCommand", {{"script/merchant.txt", "", "\tmsg_clear\r\n"}}, "script/merchant.txt", "\tmsg_clear",
     "a tab before the command \"msg_clear\": the game shows the line as message text"},
    {"NanInScene", {{"scene/village.txt", "pos=0,-0.2,0", "pos=nan,-0.2,0"}}, "scene/village.txt", "pos=nan",
     "pos=nan,-0.2,0: \"nan\" reads as 0 (numbers are decimal only)"},
    {"HexInTable", {{"basic_data/model_db.txt", "radius=0.35", "radius=0x10"}}, "basic_data/model_db.txt",
     "radius=0x10", "radius=0x10: \"0x10\" reads as 0"},
    {"MissingAiRecord", {{"basic_data/ai_db.txt", "id=goblin_chase", "id=goblin_chaser"}}, "basic_data/personal_db.txt",
     "goblin_chase", "AI id \"goblin_chase\" of \"ゴブリン\" is not in basic_data\\ai_db.txt"},
    {"UnknownUniqueId", {{"script/lamp_switch.txt", "op_other_object lamp_square_west", "op_other_object lamp_nowhere"}},
     "script/lamp_switch.txt", "op_other_object lamp_nowhere",
     "unique id \"lamp_nowhere\" is not the unique_id of any scene object"},
    {"UnknownComparison", {{"script/common_script.txt", "if_var tmp.door < 1", "if_var tmp.door != 1"}},
     "script/common_script.txt", "if_var tmp.door != 1", "comparison \"!=\" is none of == > < >= <="},
    {"IgnoredSystemWrite", {{"script/merchant.txt", "", "set_var sys.money 5\r\n"}}, "script/merchant.txt",
     "set_var sys.money", "set_var of \"sys.money\" is ignored by the game"},
    {"UnknownModelInScene", {{"scene/village.txt", "model_id=ground", "model_id=grund"}}, "scene/village.txt",
     "model_id=grund", "model id \"grund\" is not in basic_data\\model_db.txt"},
    {"MissingSceneScript", {{"scene/village.txt", "villager2.txt", "villager9.txt"}},
     "scene/village.txt", "villager9.txt", "script \"script\\villager9.txt\" is missing"},
    {"UsableItemNobodyHandles", {{"basic_data/item_db.txt", "name=村長の手紙", "name=村長の手紙\r\nuse=true"}},
     "basic_data/item_db.txt", "use=true", "usable item \"村長の手紙\" has no if_use_item in script\\common_script.txt"},
    {"AnimatedModelWithoutFrameRate", {{"basic_data/model_db.txt", "fps=24", "fps=0"}}, "basic_data/model_db.txt",
     "fps=0", "fps=0 of the animated model \"hero\" must be above 0"},
    {"MotionPastTheAnimation", {{"model/hero/frame_info.txt", "range=21,40", "range=21,4000"}},
     "model/hero/frame_info.txt", "range=21,4000", "motion \"walk\": frames 21-4000 lie past the model's animation"},
    {"ArrivalWithoutGround", {{"script/village_gate.txt", "", "load_scene file_name=field.txt pos=500,0,500\r\n"}},
     "script/village_gate.txt", "pos=500,0,500",
     "the player arrives at 500,0,500 in \"scene\\field.txt\" with no ground below"},
    {"UnknownMusicInScene", {{"scene/village.txt", "bgm_id=village", "bgm_id=vilage"}}, "scene/village.txt",
     "bgm_id=vilage", "music id \"vilage\" is not in basic_data\\bgm_db.txt"},
    {"UnknownCharacterInScene", {{"scene/field.txt", "personal_id=", "personal_id=x"}}, "scene/field.txt",
     "personal_id=x", "personal id \"x"},
    {"LoadSceneWithoutFile", {{"script/village_gate.txt", "", "load_scene pos=0,0,0\r\n"}}, "script/village_gate.txt",
     "load_scene pos=0,0,0", "load_scene without file_name ends the game"},
    {"EmptyTable", {{"basic_data/collision_shape_db.txt", "*", "eof\r\n"}}, "basic_data/collision_shape_db.txt", "eof",
     "the table has no record"},
};

// Names each test after its row; without this function the tests would be numbered, and inserting
// a row would shift the names after it.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedDemoTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// A label that a jump names is the author's word, however near a command it is; an unused one is
// taken for a misspelt command.
TEST_F(CheckTest, LabelsThatJumpsNameAreNoMisspeltCommands) {
  // The appended label is the command msg_clear with one letter more. The goto in front of it
  // names it, and that alone keeps it from being reported as a misspelling.
  const std::filesystem::path root = CopyDemo();
  ASSERT_NO_FATAL_FAILURE(Apply(root, {"script/merchant.txt", "", "goto msg_clearx\r\nmsg_clearx\r\nend\r\n"}));
  const CCheckReport report = Check(root);
  EXPECT_EQ(report.ProblemCount(), 0u) << Joined(Lines(report));
}

TEST(CheckReportTest, SortsByFileThenLineAndDropsDuplicates) {
  CCheckReport report;
  report.Problem("script\\b.txt", 3, "x");
  report.Warning("basic_data\\a.txt", 10, "w");
  report.Problem("basic_data\\a.txt", 2, "y");
  report.Problem("script\\b.txt", 3, "x");
  const std::vector<std::string> lines = Lines(report);
  EXPECT_EQ(lines, (std::vector<std::string>{"basic_data\\a.txt:2: y", "basic_data\\a.txt:10: warning: w",
                                             "script\\b.txt:3: x"}));
  // Three problems were added but two are counted, so the repeated one is dropped from the count
  // as well as from the lines. The warning is counted apart.
  EXPECT_EQ(report.ProblemCount(), 2u);
  EXPECT_EQ(report.WarningCount(), 1u);
}

// The first argument counts problems and the second warnings. Zero problems are always spelled
// out, while the warning part is left out when its count is zero; a count of one takes the
// singular.
TEST(CheckReportTest, CountLine) {
  EXPECT_EQ(CCheckReport::CountLine(0, 0), "no problems");
  EXPECT_EQ(CCheckReport::CountLine(1, 0), "1 problem");
  EXPECT_EQ(CCheckReport::CountLine(3, 1), "3 problems, 1 warning");
  EXPECT_EQ(CCheckReport::CountLine(0, 2), "no problems, 2 warnings");
}

// A leading space, a sign and letter case make no difference, and hexadecimal counts with or
// without an exponent. The word has to match as a whole, so "info" and "inferno" are not taken for
// infinity. A plain "0" is decimal, and empty text is not reported either.
TEST(CheckNumbersTest, FormsThatReadAsZero) {
  struct Case {
    const char* text;
    bool zero;
  };
  for (const Case& c : {Case{"nan", true}, Case{"-NaN", true}, Case{" inf", true}, Case{"+Infinity", true},
                        Case{"0x10", true}, Case{"0X1p3", true}, Case{"info", false}, Case{"inferno", false},
                        Case{"1.5", false}, Case{"0", false}, Case{"-0.5e3", false}, Case{"", false}}) {
    EXPECT_EQ(LooksLikeNonDecimalNumber(c.text), c.zero) << c.text;
  }
}

}  // namespace
