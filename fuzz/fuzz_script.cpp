// Script files: the load into lines and words, then a label search for every line's command
// (always found) and for every second word (a missing one ends the game: the guard returns).
// Invariants of the load: every script ends with its one "eof" line; no kept line begins with a
// space, "//", ";" or "eof" or holds a line feed; every word is at most 511 bytes, found in its
// line's text where it begins and ends on a character boundary (a cut never splits a
// double-byte character).

#include <cstdint>
#include <string>
#include <vector>

#include "data/convert.h"
#include "harness.h"
#include "script/script_mgr.h"

namespace {

// True for every offset of text at which a character begins, and for its end.
std::vector<bool> CharacterBoundaries(const std::string& text) {
  std::vector<bool> boundary(text.size() + 1, false);
  for (std::size_t at = 0; at < text.size(); at += SjisCharBytes(text.c_str() + at)) boundary[at] = true;
  boundary[text.size()] = true;
  return boundary;
}

void CheckWords(const Script& line) {
  const std::vector<bool> boundary = CharacterBoundaries(line.text);
  std::size_t from = 0;
  bool placed = true;  // the words so far were found where they stand
  for (const std::string& word : line.words) {
    if (word.size() > kMaxScriptWordBytes) __builtin_trap();
    if (word.empty() || !placed) continue;
    const std::size_t at = line.text.find(word, from);
    if (at == std::string::npos) __builtin_trap();
    if (!boundary[at] || !boundary[at + word.size()]) __builtin_trap();
    from = at + word.size();
    // Where a cut word's rest ends is not known here, so the words after it are not placed (the
    // next one's bytes may occur inside that rest).
    if (word.size() + 1 >= kMaxScriptWordBytes) placed = false;
  }
  if (line.command != (line.words.empty() ? std::string() : line.words[0])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("script/fuzz.txt", fuzz::Bytes(data, size));
  // The splitter on the raw bytes too: NUL bytes, line feeds and quotes anywhere.
  SplitScriptWords(std::string(fuzz::Bytes(data, size)));
  ScriptMgr script;
  if (!script.Load("fuzz.txt")) return 0;
  const auto& lines = script.Lines();
  if (lines.empty() || lines.back()->text != "eof" || lines.back()->lineNumber != 0) __builtin_trap();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& text = lines[i]->text;
    if (text.empty() || text[0] == ' ' || text.rfind("//", 0) == 0 || text[0] == ';' || text.rfind("eof", 0) == 0 ||
        text.find('\n') != std::string::npos) {
      __builtin_trap();
    }
    if (lines[i]->lineNumber < 1 || (i > 0 && lines[i]->lineNumber <= lines[i - 1]->lineNumber)) __builtin_trap();
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Script& line = *lines[i];
    CheckWords(line);
    if (line.command == "eof") break;
    script.Search(line.command);
    if (static_cast<std::size_t>(script.GetProgramCounter()) > i) __builtin_trap();
  }
  for (const auto& line : lines) {
    if (line->words.size() < 2) continue;
    fuzz::RunReader([&script, &line] { script.Search(line->words[1]); });
  }
  return 0;
}
