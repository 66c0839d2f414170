#include "data/process_exit.h"

#include <cstdio>
#include <cstdlib>

#include "core/process_state.h"

namespace {
ExitHook g_exitHook = nullptr;
}

void SetExitHook(ExitHook hook) { g_exitHook = hook; }

void ExitProcess(int code) {
  ExitHook hook = g_exitHook;
  g_exitHook = nullptr;  // a failure inside the hook must not loop back into it
  if (hook != nullptr) hook(code);
  std::fflush(nullptr);
  std::exit(code);
}

namespace {
const ProcessStateReset kExitHookReset("exit hook", ResetStage::Data, [] { SetExitHook(nullptr); });
}  // namespace
