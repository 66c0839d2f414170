// The model scanner must read lines as CLoader does while reading from memory, and the numbers of
// a line's content in place exactly as the table parsers' atof/atoi do (the token conversions
// themselves: number_parser_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/convert.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "model/model_scanner.h"
#include "test_support.h"

namespace {

std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}


}  // namespace

// Every line-level operation agrees with CLoader on the same file, CR LF, tabs and NULs included.
TEST(ModelScannerLines, AgreesWithTheSharedLoader) {
  testing_support::TempDir dir;
  static const char raw[] =
      "<a>\r\n   <float_array id=\"x\" count=\"3\">1 2 3</float_array>\r\n\t<tab>\n  <input semantic=\"VERTEX\"/>\n"
      "<p>5 6\n<></a>\n>\n<x>y\0z</x>\nlast line";
  const std::string text(raw, sizeof raw - 1);
  dir.Write("m.dae", text);
  SetDataRoot(dir.root());
  const std::string path = GetDataRoot() + "m.dae";
  CLoader loader;
  ASSERT_TRUE(loader.Open(path));
  CModelScanner scanner;
  ASSERT_TRUE(scanner.Open(path));
  for (int line = 0; line < 12; ++line) {
    loader.ReadLine();
    scanner.ReadLine();
    EXPECT_EQ(loader.IsEof(), scanner.IsEof()) << line;
    loader.TrimLeadingSpaces();
    scanner.TrimLeadingSpaces();
    EXPECT_EQ(std::string(loader.GetLine()), std::string(scanner.Line())) << line;
    EXPECT_EQ(loader.GetQuoted("id"), scanner.GetQuoted("id")) << line;
    EXPECT_EQ(loader.LineContains("<p"), scanner.LineContains("<p")) << line;
    std::vector<std::int32_t> ints;
    scanner.ContentInts(ints);
    const std::vector<std::string> words = scanner.ContentWords();
    loader.ExtractElementText();
    EXPECT_EQ(loader.SplitInts(), ints) << line;
    EXPECT_EQ(loader.SplitWords(), words) << line;
  }
}

// Long lines are remembered where they end, so passes after a rewind or a seek back must still
// see every line whole, a long last line without its newline included, and the end of the file
// where it is.
TEST(ModelScannerLines, PassesAfterRewindAndSeekSeeTheSameLines) {
  testing_support::TempDir dir;
  const std::string longA = "<p>" + std::string(9000, '7') + "</p>\n";
  const std::string longB = std::string(5000, 'x') + std::string(1, '\0') + std::string(20, 'y') + "\n";
  const std::string text = "<a>\n" + longA + "<b>\n" + longB + longA + "tail " + std::string(6000, 'z');
  dir.Write("long.dae", text);
  SetDataRoot(dir.root());
  CModelScanner scanner;
  ASSERT_TRUE(scanner.Open(GetDataRoot() + "long.dae"));
  auto readAll = [&] {
    std::vector<std::pair<std::size_t, std::string>> lines;
    while (!scanner.IsEof()) {
      const std::size_t at = scanner.Tell();
      scanner.ReadLine();
      lines.emplace_back(at, std::string(scanner.Line()));
    }
    return lines;
  };
  const auto first = readAll();
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[1].second, longA);
  EXPECT_EQ(first[3].second, std::string(5000, 'x'));  // a NUL ends the line for every search
  EXPECT_EQ(first[5].second, "tail " + std::string(6000, 'z'));
  scanner.Rewind();
  EXPECT_EQ(readAll(), first);
  scanner.Seek(first[3].first);
  const auto rest = readAll();
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), first.begin() + 3));
}

// A line's content is parsed in place (reading up to 16 bytes past a number where the text goes
// on): every number form must still give ToFloat's bits, whether the line ends inside the file
// or at its very end, and the bytes after the content must change nothing.
TEST(ModelScannerNumbers, ContentMatchesTheTokenRuleInPlace) {
  std::mt19937 rng(777);
  const char* fixed[] = {"0", "-0", "5.", ".5", "-.5", "+1.5", "1e3", "-2.5E-3", "0.00574713", "-0.0000000123",
                         "12345678", "123456789.123456789", "0.123456789012345678", "1.5x", "7/8", "nan", "-inf",
                         "99999999999"};
  std::vector<std::string> tokens(std::begin(fixed), std::end(fixed));
  tokens.push_back("1" + std::string(300, '0'));  // past the token limit: cut as the split rule cuts it
  char buffer[64];
  for (int i = 0; i < 3000; ++i) {
    std::uint32_t u = rng();
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (!std::isfinite(f)) continue;
    std::snprintf(buffer, sizeof buffer, i % 2 ? "%.6g" : "%.9g", static_cast<double>(f));
    tokens.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(rng() % 10), static_cast<double>(rng() % 100000) / 997.0);
    tokens.push_back(buffer);
  }
  std::string joined;
  for (const std::string& t : tokens) joined += (joined.empty() ? "" : (rng() % 5 == 0 ? "  " : " ")) + t;

  testing_support::TempDir dir;
  // Inside the file (followed by the closing tag and more lines), and as the file's last bytes.
  dir.Write("inside.dae", "<float_array count=\"1\">" + joined + "</float_array>\n<p>12 7 0 3</p>\n");
  dir.Write("end.dae", "<float_array count=\"1\">" + joined);
  SetDataRoot(dir.root());
  for (const char* file : {"inside.dae", "end.dae"}) {
    CModelScanner scanner;
    ASSERT_TRUE(scanner.Open(GetDataRoot() + file));
    scanner.ReadLine();
    std::vector<float> got;
    scanner.ContentFloats(got);
    const std::vector<std::string> words = SplitText(joined, ' ');
    ASSERT_EQ(got.size(), words.size()) << file;
    for (std::size_t k = 0; k < words.size(); ++k) {
      const float want = ToFloat(words[k]);
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got[k])) << words[k];
      } else {
        EXPECT_EQ(Bits(want), Bits(got[k])) << file << " token '" << words[k] << "'";
      }
    }
  }
  CModelScanner scanner;
  ASSERT_TRUE(scanner.Open(GetDataRoot() + "inside.dae"));
  scanner.ReadLine();
  scanner.ReadLine();
  std::vector<std::int32_t> ints;
  scanner.ContentInts(ints);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{12, 7, 0, 3}));
}

// Index lines are parsed in place too: one-digit tokens, longer ones, signs, saturation and
// garbage must all give ToInt's value, inside the file and at its very end (where nothing can be
// read past the content).
TEST(ModelScannerNumbers, IndexContentMatchesTheTokenRuleInPlace) {
  std::mt19937 rng(4242);
  std::vector<std::string> tokens = {"0", "7", "-0", "-3", "+5", "12x", "x1", "007", "99999999", "999999999",
                                     "1234567890", "2147483647", "2147483648", "-2147483649", "4294967296",
                                     "1.5", "-", "+", "3-", std::string(300, '9')};
  for (int i = 0; i < 4000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 10);
    std::string t = rng() % 9 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + rng() % 10);
    tokens.push_back(t);
  }
  std::string joined;
  for (const std::string& t : tokens) joined += (joined.empty() ? "" : (rng() % 4 == 0 ? "   " : " ")) + t;
  testing_support::TempDir dir;
  // Inside: with more than 16 bytes after the content, so that the in-place path reads it.
  dir.Write("inside.dae", "<p>" + joined + "</p>\n<source id=\"after the index list\"/>\n");
  dir.Write("end.dae", "<p>" + joined);
  SetDataRoot(dir.root());
  const std::vector<std::string> words = SplitText(joined, ' ');
  for (const char* file : {"inside.dae", "end.dae"}) {
    CModelScanner scanner;
    ASSERT_TRUE(scanner.Open(GetDataRoot() + file));
    scanner.ReadLine();
    std::vector<std::int32_t> got;
    scanner.ContentInts(got);
    ASSERT_EQ(got.size(), words.size()) << file;
    for (std::size_t k = 0; k < words.size(); ++k) EXPECT_EQ(got[k], ToInt(words[k])) << file << " token '" << words[k] << "'";
  }
}

// Text mode as the C runtime reads it: a Ctrl-Z ends the file wherever it stands, CR LF reads as
// LF (a lone CR stays), and a NUL ends the line for every search; each found alone and together.
TEST(ModelScannerLines, TextModeBytesAreFoundAnywhereInTheFile) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool endsAtCtrlZ;
  };
  const std::string pad(5000, 'p');  // so that the byte lies far from the start
  const std::vector<Case> cases = {
      {pad + "\nb\x1A" "c\n", {pad + "\n", "b"}, true},
      {pad + "\r\nb\rc\r\n", {pad + "\n", "b\rc\n"}, false},
      {pad + "\nb" + std::string(1, '\0') + "c\nd\n", {pad + "\n", "b", "d\n"}, false},
      {pad + "\r\nx" + std::string(1, '\0') + "y\r\nz\x1A\r\n", {pad + "\n", "x", "z"}, true},
      {pad + "\nplain\n", {pad + "\n", "plain\n"}, false},
  };
  testing_support::TempDir dir;
  SetDataRoot(dir.root());
  // Each case also with a long line after it, so that the byte is found both near the end of
  // the file and well inside it.
  const std::string after(300, 'q');
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (const bool more : {false, true}) {
      const std::string name = "t" + std::to_string(c) + (more ? "more" : "") + ".dae";
      dir.Write(name, cases[c].text + (more ? after + "\n" : ""));
      std::vector<std::string> expected = cases[c].lines;
      if (more && !cases[c].endsAtCtrlZ) expected.push_back(after + "\n");
      CModelScanner scanner;
      ASSERT_TRUE(scanner.Open(GetDataRoot() + name));
      std::vector<std::string> lines;
      while (!scanner.IsEof()) {
        scanner.ReadLine();
        if (!scanner.Line().empty() || !scanner.IsEof()) lines.emplace_back(scanner.Line());
      }
      EXPECT_EQ(lines, expected) << "case " << c << (more ? " with a line after it" : "");
    }
  }
}

namespace {

// The line scan by its definition, a byte at a time.
CLineScan ReferenceScan(const char* begin, const char* end) {
  CLineScan scan;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\n' || *p == '\0' || *p == '\r' || *p == '\x1A') {
      (*p == '\n' ? scan.newline : scan.special) = p;
      break;
    }
    if (*p == '>' && scan.gt == nullptr) scan.gt = p;
    if (*p == '<' && scan.gt != nullptr && scan.lt == nullptr && p >= scan.gt + 2) scan.lt = p;
  }
  return scan;
}

bool SameScan(const CLineScan& a, const CLineScan& b) {
  return a.newline == b.newline && a.special == b.special && a.gt == b.gt && a.lt == b.lt;
}

}  // namespace

// The scan runs on vectors 64 bytes a step, with a test that skips blocks of plain text: every
// byte it looks for must be found wherever it lies in a block, next to another, or in the tail.
TEST(ModelScannerLines, LineScanFindsTheSameBytesOnEveryPath) {
  std::mt19937 random(7);
  const std::string rare = "<>\n\r\x1A";
  std::string text;
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 400)(random);
    text.assign(size, '5');
    // Few stop bytes, so that most scans run well into the text.
    const int marks = std::uniform_int_distribution<int>(0, 6)(random);
    for (int m = 0; m < marks && size > 0; ++m) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      text[at] = kind < 4 ? "<>"[kind % 2] : kind < 9 ? rare[static_cast<std::size_t>(kind - 4)] : '\0';
    }
    if (size > 10 && round % 3 == 0) text[3] = '\t';  // a control byte that stops nothing
    const std::size_t from = size > 0 ? std::uniform_int_distribution<std::size_t>(0, size - 1)(random) : 0;
    const char* begin = text.data() + from;
    const char* end = text.data() + size;
    const CLineScan expected = ReferenceScan(begin, end);
    EXPECT_TRUE(SameScan(ScanLine(begin, end), expected)) << "round " << round;
    EXPECT_TRUE(SameScan(ScanLineBySearches(begin, end), expected)) << "round " << round;
  }
}

// Content takes the '>' and '<' the line scan found: it must give what the tag rule gives on the
// line (after its leading spaces), for short lines and for the long lines read again after a
// rewind.
TEST(ModelScannerLines, ContentFollowsTheTagRuleOnEveryLine) {
  std::mt19937 random(11);
  const std::string alphabet = "<>  1.-ab";
  std::string text;
  for (int line = 0; line < 400; ++line) {
    const std::size_t size = line % 50 == 0 ? 5000 : std::uniform_int_distribution<std::size_t>(0, 70)(random);
    for (std::size_t i = 0; i < size; ++i) {
      const bool rare = std::uniform_int_distribution<int>(0, size > 100 ? 800 : 5)(random) == 0;
      text += rare ? alphabet[std::uniform_int_distribution<std::size_t>(0, 1)(random)]
                   : alphabet[std::uniform_int_distribution<std::size_t>(2, alphabet.size() - 1)(random)];
    }
    text += '\n';
  }
  text += "<last>no newline<";
  testing_support::TempDir dir;
  dir.Write("tags.dae", text);
  SetDataRoot(dir.root());
  CModelScanner scanner;
  ASSERT_TRUE(scanner.Open(GetDataRoot() + "tags.dae"));
  for (int pass = 0; pass < 2; ++pass) {
    scanner.Rewind();
    int n = 0;
    while (!scanner.IsEof()) {
      scanner.ReadLine();
      scanner.TrimLeadingSpaces();
      const std::string_view line = scanner.Line();
      std::string_view expected;
      const std::size_t close = line.size() < 2 ? std::string_view::npos : line.find('>', 1);
      if (close != std::string_view::npos) {
        const std::size_t lt = line.find('<', close + 2);
        expected = line.substr(close + 1, (lt == std::string_view::npos ? line.size() : lt) - close - 1);
      }
      EXPECT_EQ(scanner.Content(), expected) << "pass " << pass << " line " << n;
      ++n;
    }
  }
}

// Text-mode bytes are found as lines are read; a seek past what was read must still land where
// it would in the text as read (CR LF as LF, the end at a Ctrl-Z).
TEST(ModelScannerLines, SeeksPastUnreadTextModeBytesLandInTheTextAsRead) {
  const std::string cases[] = {
      "a\r\nbb\r\nccc\r\nd",
      "a\nbb\nc\rc\r\nddd\n",
      "a\nbb\nccc\x1A" "ddd\n",
      "a\nb" + std::string(1, '\0') + "b\nccc\r\nd\n",
      "plain\nlines\nonly\n",
  };
  testing_support::TempDir dir;
  SetDataRoot(dir.root());
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    const std::string name = "seek" + std::to_string(c) + ".dae";
    dir.Write(name, cases[c]);
    std::vector<std::pair<std::size_t, std::string>> lines;
    {
      CModelScanner scanner;
      ASSERT_TRUE(scanner.Open(GetDataRoot() + name));
      while (!scanner.IsEof()) {
        const std::size_t at = scanner.Tell();
        scanner.ReadLine();
        lines.emplace_back(at, std::string(scanner.Line()));
      }
    }
    for (const auto& [at, line] : lines) {
      CModelScanner scanner;
      ASSERT_TRUE(scanner.Open(GetDataRoot() + name));
      scanner.Seek(at);
      scanner.ReadLine();
      EXPECT_EQ(std::string(scanner.Line()), line) << "case " << c << " at " << at;
    }
  }
}
