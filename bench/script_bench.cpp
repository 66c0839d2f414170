// Event scripts: the load of a generated script file of 1 MB (script/Load/1MB: the line reader,
// the word splitter and the command lookup of every line) and one turn of a script of 1,000
// set_var, add_var and if_var lines ending in "end" (script/Turn, with the time per executed
// line as "per_line"), run against the unit tests' fake world and game with its records off.
//
// The generated file is what authors write: character scripts of a click_wait, a turn to the
// player, Shift-JIS message lines, quoted msg words, variables and conditions with their labels,
// choices, comment and blank lines, with CR LF line ends.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/unit/script/script_fakes.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "platform/services.h"
#include "script/script_mgr.h"

namespace {

// About `bytes` of script text, in blocks of one conversation each.
std::string GeneratedScript(std::size_t bytes) {
  // こんにちは、旅の方。 / ソフト表示 (trail bytes 0x5C) in Shift-JIS.
  const std::string hello = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x97\xb7\x82\xcc\x95\xfb\x81\x42";
  const std::string soft = "\x83\x5c\x83\x74\x83\x67\x95\x5c\x8e\xa6";
  std::string text;
  for (int block = 0; text.size() < bytes; ++block) {
    const std::string n = std::to_string(block % 50);
    const std::string label = "*talk" + std::to_string(block);
    text += "// conversation " + std::to_string(block) + "\r\n";
    text += "click_wait\r\n";
    text += "face_to_player\r\n";
    text += "if_var g.flag" + n + " == 1 " + label + "\r\n";
    text += hello + "\r\n";
    text += "msg \"" + soft + " " + hello + "\"\r\n";
    text += "set_var g.flag" + n + " 1\r\n";
    text += "add_var s.talks 1\r\n";
    text += "msg_wait\r\n";
    text += "msg_clear\r\n";
    text += "end\r\n";
    text += "\r\n";
    text += label + "\r\n";
    text += "init_select 2\r\n";
    text += "add_select \"" + soft + "\" *yes\r\n";
    text += "add_select \"" + hello + "\" *no\r\n";
    text += "do_select\r\n";
    text += "jump_select\r\n";
    text += "   ; an indented comment\r\n";
    text += "rot speed=-3 max=90 axis=y\r\n";
    text += "end\r\n";
  }
  return text + "eof\r\n";
}

// The 1,000 lines of one turn: blocks of a set, an add and a condition that holds (no jump),
// over ten variables of each store, and a jump now and then to a label a few lines on.
std::string TurnScript() {
  std::string text;
  int lines = 0;
  for (int i = 0; lines < 1000; ++i) {
    const std::string n = std::to_string(i % 10);
    text += "set_var s.a" + n + " " + std::to_string(i) + "\n";
    text += "add_var g.b" + n + " s.a" + n + "\n";
    text += "add_var tmp.c" + n + " -1\n";
    text += "if_var s.a" + n + " >= 0 *never\n";
    lines += 4;
  }
  return text + "end\n*never\nend\n";
}

std::filesystem::path Root() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "mahoroba-bench-script";
    std::filesystem::create_directories(path / "script");
    std::ofstream(path / "script" / "big.txt", std::ios::binary) << GeneratedScript(1 << 20);
    std::ofstream(path / "script" / "turn.txt", std::ios::binary) << TurnScript();
    platform::InstallNull();
    SetDataRoot(path.string() + "/");
    return path;
  }();
  return root;
}

void Load(benchmark::State& state) {
  Root();
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(Root() / "script" / "big.txt"));
  for (auto _ : state) {
    auto script = std::make_unique<ScriptMgr>();
    if (!script->Load("big.txt")) {
      state.SkipWithError("the script did not load");
      return;
    }
    benchmark::DoNotOptimize(script->Lines().size());
    // The load is measured, not the script's destruction.
    state.PauseTiming();
    script.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(Load)->Name("script/Load/1MB")->Unit(benchmark::kMillisecond);

void Turn(benchmark::State& state) {
  Root();
  EventLog::Get().Close();
  script_test::FakeHost host;
  host.record = false;
  script_test::FakeObject owner("owner");
  ScriptMgr script(&host);
  if (!script.Load("turn.txt")) {
    state.SkipWithError("the script did not load");
    return;
  }
  script.SetOwner(&owner);
  // The lines run up to and including the first "end".
  double lines = 0;
  while (script.Lines()[static_cast<std::size_t>(lines)]->command != "end") ++lines;
  ++lines;
  for (auto _ : state) {
    script.Update();
    benchmark::DoNotOptimize(script.GetProgramCounter());
  }
  state.counters["per_line"] =
      benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Turn)->Name("script/Turn")->Unit(benchmark::kMicrosecond);

}  // namespace
