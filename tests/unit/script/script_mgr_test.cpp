// Script files: what loading keeps and drops, the word splitter, labels and the missing label's
// fatal exit, owners and current objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "script/script_fakes.h"
#include "script/script_host.h"
#include "script/script_mgr.h"
#include "script/variable.h"

namespace {

using Words = std::vector<std::string>;

// One line and the words it must split into; name is what a failing case prints.
struct WordCase {
  const char* name;
  std::string line;
  Words words;
};

TEST(ScriptWords, SplitAsScriptsWriteThem) {
  // 0x5C is also the ASCII backslash, so a splitter that looks at single bytes could mistake half
  // of this character for one.
  const std::string so = "\x83\x5C";  // ソ: its trail byte is '\'
  const std::vector<WordCase> cases = {
      {"empty line", "", {}},
      {"line feed first", "\nmsg a", {}},
      {"only spaces", "    ", {}},
      {"leading and repeated spaces", "  msg   hello  world ", {"msg", "hello", "world"}},
      {"quoted group is one word without quotes", "msg \"two words\" x", {"msg", "two words", "x"}},
      {"empty quoted word", "set \"\" 1", {"set", "", "1"}},
      {"unclosed quote runs to the end", "msg \"open end  ", {"msg", "open end  "}},
      {"text after a closing quote starts a word", "a \"b c\"d e", {"a", "b c", "d", "e"}},
      {"a quote inside a word is ordinary", "say\"x y\"", {"say\"x", "y\""}},
      {"tab does not separate", "msg\ta b", {"msg\ta", "b"}},
      {"line feed ends the line", "msg a\nb", {"msg", "a"}},
      {"quoted word ends at a line feed", "msg \"a\nb\"", {"msg", "a"}},
      {"double-byte text stays whole", "msg " + so + " " + so + "\"", {"msg", so, so + "\""}},
      {"a label with a trail byte '|'", "*\x83\x7C \x83\x7C|", {"*\x83\x7C", "\x83\x7C|"}},
      // A lead byte before a byte that ends no character is a byte of its own: it never takes
      // the quote or the space after it.
      {"a lead byte before a closing quote", "msg \"\x83\" x", {"msg", "\x83", "x"}},
      {"a lead byte before an opening quote", "msg \x83\"a b\"", {"msg", "\x83\"a", "b\""}},
      {"a lead byte before a space", "msg \x83 x", {"msg", "\x83", "x"}},
      {"a lead byte at the end", "msg \x83", {"msg", "\x83"}},
  };
  for (const WordCase& c : cases) EXPECT_EQ(SplitScriptWords(c.line), c.words) << c.name;
}

// What exceeds the limit is dropped up to the end of the word and does not spill into a new one:
// after 600 letters the next word is still "next".
TEST(ScriptWords, AreCutTo511BytesNeverInsideADoubleByteCharacter) {
  const std::string plain(600, 'a');
  EXPECT_EQ(SplitScriptWords("w " + plain + " next"), (Words{"w", std::string(511, 'a'), "next"}));
  // A quoted word has the same limit, and its closing quote is still found beyond the cut.
  EXPECT_EQ(SplitScriptWords("\"" + plain + "\"next"), (Words{std::string(511, 'a'), "next"}));

  // 510 single bytes and then ア (83 41): the character would end at byte 512, so it goes whole.
  const std::string word = std::string(510, 'b') + "\x83\x41" + "cc";
  // One byte would still fit after the 510, but the cut is final: the "cc" behind the dropped
  // character does not move up to fill it.
  const Words cut = SplitScriptWords(word);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], std::string(510, 'b'));
  // 600 bytes of ア: 255 whole characters.
  std::string wide;
  // 511 is odd, so two-byte characters can fill only 510 bytes of it.
  for (int i = 0; i < 300; ++i) wide += "\x83\x41";
  EXPECT_EQ(SplitScriptWords("msg " + wide)[1], wide.substr(0, 510));
  // Exactly 511 bytes are kept as they are.
  EXPECT_EQ(SplitScriptWords(std::string(509, 'b') + "\x83\x41")[0], std::string(509, 'b') + "\x83\x41");
}

TEST(ScriptLine, TheCommandIsWordZero) {
  Script line("  if_var g.x == 1", 7);
  // text keeps its leading spaces while the words lose them.
  EXPECT_EQ(line.text, "  if_var g.x == 1");
  EXPECT_EQ(line.command, "if_var");
  EXPECT_EQ(line.words, (Words{"if_var", "g.x", "==", "1"}));
  EXPECT_EQ(line.lineNumber, 7);
  // A line without words has an empty command, so callers can compare command without checking
  // words first.
  EXPECT_EQ(Script("").command, "");
}

// Reduces loaded lines to text and number, so that one EXPECT_EQ compares a whole script, order
// and length included.
class ScriptFile : public DataRootTest {
 protected:
  struct Line {
    std::string text;
    std::int32_t number;
    bool operator==(const Line&) const = default;
  };
  static std::vector<Line> LinesOf(const ScriptMgr& script) {
    std::vector<Line> lines;
    // Copies the text, so the result does not depend on the script staying loaded.
    for (const auto& line : script.Lines()) lines.push_back({line->text, line->lineNumber});
    return lines;
  }
};

// One file and what must remain of it. Leaving words empty skips the word check, since that loop
// runs over the words given.
struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::pair<std::string, std::int32_t>> lines;  // "eof" with 0 is appended to each
  std::vector<Words> words = {};                           // when given, each line's words
};

// Numbers count the lines of the file from 1, dropped ones included: with five blank or comment
// lines before it, "msg x" keeps number 6. A line that starts with "eof" after its spaces ends the
// loading, and the closing entry is a plain "eof" with number 0.
TEST_F(ScriptFile, LoadingKeepsCommandsAndDropsBlankLinesAndComments) {
  // The NUL case passes its length of 12, because a std::string made from the bare literal would
  // stop at the NUL and never hold the rest.
  const std::vector<LoadCase> cases = {
      {"no eof line gets one", "msg a\nend", {{"msg a", 1}, {"end", 2}}},
      {"CR LF and leading spaces", "   msg a\r\n\r\n  end\r\n", {{"msg a", 1}, {"end", 3}}},
      {"blank and comment lines, numbers kept",
       "\n    \n// note\n; note\n  ;indented\nmsg x\n/single slash stays\n",
       {{"msg x", 6}, {"/single slash stays", 7}}},
      {"a tab-only line stays", "\t\nend", {{"\t", 1}, {"end", 2}}},
      {"eof by its first three letters", "a\neofx\nb\n", {{"a", 1}}},
      {"eof after spaces", "a\n   eof\nb\n", {{"a", 1}}},
      {"an indented comment marker is a comment", "   //x\nz", {{"z", 2}}},
      {"Ctrl-Z ends the text", "a\nb\x1A\nc\n", {{"a", 1}, {"b", 2}}},
      {"empty file", "", {}},
      {"a lone CR stays in its line", "msg a\rb\rend\n", {{"msg a\rb\rend", 1}}, {{"msg", "a\rb\rend"}}},
      {"a NUL ends its line", std::string("msg a\0b\nend\n", 12), {{"msg a", 1}, {"end", 2}}},
      {"quoted words, an empty one and an unclosed one",
       "msg \"two words\" \"\"\r\nmsg \"open\r\n",
       {{"msg \"two words\" \"\"", 1}, {"msg \"open", 2}},
       {{"msg", "two words", ""}, {"msg", "open"}}},
      {"a label with ソ stays whole", "goto *\x83\x5C\n*\x83\x5C x\n", {{"goto *\x83\x5C", 1}, {"*\x83\x5C x", 2}},
       {{"goto", "*\x83\x5C"}, {"*\x83\x5C", "x"}}},
  };
  for (const LoadCase& c : cases) {
    Write("script/s.txt", c.file);
    ScriptMgr script;
    // Starts away from 0, so that the check for 0 below shows that Load resets the counter.
    script.SetProgramCounter(5);
    ASSERT_TRUE(script.Load("s.txt")) << c.name;
    std::vector<Line> expected;
    for (const auto& [text, number] : c.lines) expected.push_back({text, number});
    // Even an empty file yields this line, which is why Lines().back() can be read below.
    expected.push_back({"eof", 0});
    EXPECT_EQ(LinesOf(script), expected) << c.name;
    // Both bounds are needed: a wrong line count fails the EXPECT above but does not stop the
    // test, and the index must not run past the end.
    for (std::size_t i = 0; i < c.words.size() && i < script.Lines().size(); ++i) {
      EXPECT_EQ(script.Lines()[i]->words, c.words[i]) << c.name << " line " << i;
    }
    EXPECT_EQ(script.GetProgramCounter(), 0) << c.name;
    EXPECT_EQ(script.Lines().back()->command, "eof") << c.name;
    EXPECT_EQ(script.GetFileName(), "s.txt");
  }
  // None of these loads, the empty file included, may have shown a message box.
  EXPECT_TRUE(Boxes().boxes.empty());
}

TEST_F(ScriptFile, ASecondLoadReplacesTheLines) {
  Write("script/a.txt", "one\ntwo\n");
  Write("script/b.txt", "three\n");
  ScriptMgr script;
  ASSERT_TRUE(script.Load("a.txt"));
  ASSERT_TRUE(script.Load("b.txt"));
  // Numbering starts afresh and there is a single "eof", so nothing of a.txt is left, not even its
  // end line.
  EXPECT_EQ(LinesOf(script), (std::vector<Line>{{"three", 1}, {"eof", 0}}));
}

TEST_F(ScriptFile, FileNamesGoThroughTheDataFileLookup) {
  // Stored and requested names differ in case, which matters where the file system tells them
  // apart.
  Write("script/Talk.TXT", "msg hi\n");
  ScriptMgr script;
  ASSERT_TRUE(script.Load("talk.txt"));
  EXPECT_EQ(script.Lines().size(), 2u);
}

TEST_F(ScriptFile, AnEmptyNameFailsQuietlyAndAMissingFileWithItsBox) {
  Write("script/a.txt", "keep\n");
  ScriptMgr script;
  ASSERT_TRUE(script.Load("a.txt"));
  EXPECT_FALSE(script.Load(""));
  EXPECT_TRUE(Boxes().boxes.empty());

  // Capturing has to start before the failing Load, which prints its message to standard output.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(script.Load("gone.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "not open file\n");
  // An ASSERT, because the next lines index the first box.
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "ScriptMgr::Load");
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "script\\gone.txt");
  // The lines held before stay.
  EXPECT_EQ(LinesOf(script), (std::vector<Line>{{"keep", 1}, {"eof", 0}}));
  // A path that climbs out of the data root is refused like a missing file.
  EXPECT_FALSE(script.Load("..\\..\\a.txt"));
}

TEST_F(ScriptFile, ALabelIsTheFirstLineWithThatCommand) {
  // Labels resolve to an index among the kept lines, counted from 0: the first "*shop" is at 3,
  // the second at 5 is never reached, and "*Shop" at 6 is a different label. Any command can serve
  // as a label, as "msg" and "end" show.
  Write("script/s.txt",
        "click_wait\nmsg a\nend\n*shop x\nmsg b\n*shop y\n*Shop\nend\n");
  ScriptMgr script;
  ASSERT_TRUE(script.Load("s.txt"));
  struct {
    const char* label;
    std::int32_t pc;
  } cases[] = {{"*shop", 3}, {"*Shop", 6}, {"click_wait", 0}, {"msg", 1}, {"end", 2}};
  for (const auto& c : cases) {
    // -1 is no line's index, so a Search that left the counter alone would fail even for the label
    // at 0.
    script.SetProgramCounter(-1);
    script.Search(c.label);
    EXPECT_EQ(script.GetProgramCounter(), c.pc) << c.label;
  }
}

// Prints the last box where the death test can read it, then lets the process end.
void PrintLastBox(int code) {
  // The cast is unchecked: this hook may run only while the platform uses a NullBackend.
  auto* backend = static_cast<platform::NullBackend*>(platform::Get().backend);
  const auto& boxes = backend->MessageBox().boxes;
  if (!boxes.empty()) std::fprintf(stderr, "exit %d box [%s] [%s]\n", code, boxes.back().caption.c_str(), boxes.back().text.c_str());
}

// EXPECT_EXIT runs its statement in a child process and matches the pattern against the child's
// standard error. The hook is therefore set only in the child, and the box has to be printed to be
// seen by the test.
TEST_F(ScriptFile, AMissingLabelShowsItsBoxAndEndsTheProcessWithCode1) {
  // The search stops at the first "eof": what follows it never counts.
  ScriptMgr script;
  script.AddLine("*a");
  script.AddLine("eof");
  script.AddLine("*after");
  // In this style the child runs the test again from its start up to the exit statement instead of
  // continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // These differ from "*a" by case, by position after the end, by being empty, by naming the end
  // line itself, and by a trailing space. The end line stops the search before it can match.
  for (const std::string label : {"*A", "*after", "", "eof", "*a "}) {
    std::string pattern;
    // '*' is an operator in a regular expression and must be escaped to stand for itself; the
    // other characters in these labels need no escape.
    for (char c : label) pattern += c == '*' ? std::string("\\*") : std::string(1, c);
    EXPECT_EXIT(
        {
          SetExitHook(PrintLastBox);
          script.Search(label);
        },
        testing::ExitedWithCode(1),
        std::string("exit 1 box \\[ScriptMgr::Search\\] \\[ラベルが見つかりません:") + pattern + "\\]")
        << label;
  }
  // Without even an "eof" line the search must still end in the exit. The empty pattern accepts
  // any output, so only the code is checked.
  ScriptMgr empty;
  EXPECT_EXIT(empty.Search("x"), testing::ExitedWithCode(1), "");
}

using script_test::FakeObject;

TEST(ScriptObjects, TheCurrentObjectFallsBackToTheOwnerWhenItLeaves) {
  FakeObject owner, other, third;
  ScriptMgr script;
  // On a fresh script, setting the owner also makes it the current object.
  script.SetOwner(&owner);
  EXPECT_EQ(script.GetOwner(), &owner);
  EXPECT_EQ(script.GetCurrentObject(), &owner);

  script.SetCurrentObject(&other);
  script.ForgetObject(&third);  // not involved: nothing changes
  EXPECT_EQ(script.GetCurrentObject(), &other);
  script.ForgetObject(&other);
  EXPECT_EQ(script.GetCurrentObject(), &owner);
  EXPECT_EQ(script.GetOwner(), &owner);

  script.SetCurrentObject(&other);
  // When the owner leaves, both pointers are cleared, although the current object was another one
  // that has not left.
  script.ForgetObject(&owner);
  EXPECT_EQ(script.GetOwner(), nullptr);
  EXPECT_EQ(script.GetCurrentObject(), nullptr);
  script.ForgetObject(nullptr);
  EXPECT_EQ(script.GetCurrentObject(), nullptr);
}

TEST(ScriptVariables, MissingNamesReadAsZeroAndExistFromThenOn) {
  CVariable store;
  EXPECT_TRUE(store.Empty());
  // The read itself creates the entry, so the store is no longer empty afterwards.
  EXPECT_EQ(store.Get("g.flag"), 0);
  EXPECT_FALSE(store.Empty());
  // Adding to a missing name starts from 0: 0 + 2, then 2 + 3 gives 5.
  store.Add("g.count", 2);
  store.Add("g.count", 3);
  EXPECT_EQ(store.Get("g.count"), 5);
  store.Set("g.max", 2147483647);
  store.Add("g.max", 1);
  // The sum wraps to the smallest 32-bit value. It is written as a subtraction because the literal
  // 2147483648 does not fit an int before the minus applies.
  EXPECT_EQ(store.Get("g.max"), -2147483647 - 1);
  // Names are byte-ordered and the prefix belongs to the name.
  store.Set("g.", 1);
  std::vector<std::string> names;
  for (const auto& [name, value] : store.Values()) names.push_back(name);
  // "g." sorts first as the prefix of the others, and "g.flag" is listed only because it was read
  // above.
  EXPECT_EQ(names, (std::vector<std::string>{"g.", "g.count", "g.flag", "g.max"}));
  store.Clear();
  EXPECT_TRUE(store.Empty());
}

}  // namespace
