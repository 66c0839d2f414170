#include "data/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/process_state.h"
#include "data/event_log.h"
#include "data/script_line.h"

namespace {
ExitHook g_exitHook = nullptr;
}

void SetExitHook(ExitHook hook) { g_exitHook = hook; }

void ExitProcess(int code) {
  const std::string where = CurrentScriptLineSuffix();
  if (code != 0 && !where.empty()) {
    std::fprintf(stderr, "fatal exit %d%s\n", code, where.c_str());
    // Before the hook, which writes the log's exit line and closes the log.
    EventLog::Get().Write("fatal", std::to_string(code) + where);
  }
  ExitHook hook = g_exitHook;
  g_exitHook = nullptr;  // a failure inside the hook must not loop back into it
  if (hook != nullptr) hook(code);
  std::fflush(nullptr);
  std::exit(code);
}

namespace {
const ProcessStateReset kExitHookReset("exit hook", ResetStage::Data, [] { SetExitHook(nullptr); });
}  // namespace
