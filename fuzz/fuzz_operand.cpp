// Operands and the interpreter: every line of the input is cut into script words, and each word
// is evaluated as an operand, compared, set and added as a variable and parsed as a named word;
// then the whole input is loaded as a script and runs two turns against a fake world and game
// (the unit tests' fakes). Nothing may hang (a turn ends at its bound), crash or be undefined;
// a fatal exit of a script (a missing label or unique id) ends the input through the guard.

#include <cstdint>
#include <string>
#include <vector>

#include "../tests/unit/script/script_fakes.h"
#include "harness.h"
#include "script/operand.h"
#include "script/script_mgr.h"
#include "script/script_parser.h"

namespace {

void EvaluateWords(const std::vector<std::string>& words, script_test::FakeObject& object, script_test::FakeHost& host) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const std::string& next = i + 1 < words.size() ? words[i + 1] : word;
    const std::string& after = i + 2 < words.size() ? words[i + 2] : next;
    const std::int32_t a = EvaluateOperand(word, &object, &host);
    const std::int32_t b = ReadVariable(after, &object, &host);
    Compare(next, a, b);
    SetVar(word, next, &object, &host);
    AddVar(next, word, &object, &host);
    AddVar(word, after, &object, &host);
  }
  CScriptParser parser;
  parser.Parse(words);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  const std::string input(fuzz::Bytes(data, size));
  script_test::FakeHost host;
  host.record = false;
  script_test::FakeObject owner("owner");
  script_test::FakeObject light("light");
  light.isLight = true;
  host.AddObject(light);
  for (std::size_t at = 0; at <= input.size();) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    EvaluateWords(SplitScriptWords(input.substr(at, end - at)), owner, host);
    at = end + 1;
  }

  fuzz::WriteDataFile("script/fuzz.txt", input);
  ScriptMgr script(&host);
  if (!script.Load("fuzz.txt")) return 0;
  script.SetOwner(&owner);
  host.decidedId = "*a";
  fuzz::RunReader([&] {
    for (int turn = 0; turn < 2; ++turn) {
      script.Update();
    }
  });
  return 0;
}
