// Script files: the load into lines and words, then a label search for every line's command
// (always found) and for every second word (a missing one ends the game: the guard returns).

#include <cstdint>
#include <string>

#include "harness.h"
#include "script/script_mgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("script/fuzz.txt", fuzz::Bytes(data, size));
  // The splitter on the raw bytes too: NUL bytes, line feeds and quotes anywhere.
  SplitScriptWords(std::string(fuzz::Bytes(data, size)));
  ScriptMgr script;
  if (!script.Load("fuzz.txt")) return 0;
  if (script.Lines().empty() || script.Lines().back()->command != "eof") __builtin_trap();
  for (std::size_t i = 0; i < script.Lines().size(); ++i) {
    const Script& line = *script.Lines()[i];
    for (const std::string& word : line.words) {
      if (word.size() > kMaxScriptWordBytes) __builtin_trap();
    }
    if (line.command == "eof") break;
    script.Search(line.command);
    if (static_cast<std::size_t>(script.GetProgramCounter()) > i) __builtin_trap();
  }
  for (const auto& line : script.Lines()) {
    if (line->words.size() < 2) continue;
    fuzz::RunReader([&script, &line] { script.Search(line->words[1]); });
  }
  return 0;
}
