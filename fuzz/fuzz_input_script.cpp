// Input scripts: the file read by --input, then replayed frame by frame as the game loop does,
// pauses included.

#include <cstdint>
#include <string>

#include "app/input_script.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("input.txt", fuzz::Bytes(data, size));
  InputScript script;
  std::string error;
  if (!script.Load(fuzz::DataRoot() + "input.txt", error)) return 0;
  ScriptedInput input(script);
  ScriptSink sink;
  int calls = 0;
  sink.keyDown = [&calls](int) { ++calls; };
  sink.text = [&calls](const std::string&) { ++calls; };
  // The frames at which something happens, not every frame up to the last (they may be far).
  for (const ScriptEvent& event : script.Events()) {
    input.ApplyFrame(event.frame, sink);
    // Both ways a pause is timed: by passes (a counted replay) and by the clock at 30 frames a
    // second, after the longest wait the clock can show.
    for (int pass = 0; input.Paused() && pass < 4; ++pass) input.PausedPass(0, 33, true, sink);
    if (input.Paused()) input.PausedPass(0xFFFFFFFFu, 33, false, sink);
    input.IsKeyDown(event.key);
  }
  return 0;
}
