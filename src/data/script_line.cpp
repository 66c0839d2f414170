/*
 * Keeps one process-wide reference to the executing script line and turns it into the location
 * suffix of fatal-exit messages.
 */
#include "data/script_line.h"

#include "core/process_state.h"
#include "data/sjis.h"

namespace {
ScriptLineRef g_current;
}  // namespace

ScriptLineRef GetCurrentScriptLine() { return g_current; }

void SetCurrentScriptLine(ScriptLineRef where) { g_current = where; }

std::string CurrentScriptLineSuffix() {
  // A null file alone means no line; the number is not consulted.
  if (g_current.file == nullptr) return "";
  return " (at " + SjisToUtf8(*g_current.file) + ":" + std::to_string(g_current.line) + ")";
}

namespace {
const ProcessStateReset kScriptLineReset("current script line", ResetStage::Data, [] { g_current = {}; });
}  // namespace
