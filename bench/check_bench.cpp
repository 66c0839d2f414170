// The data checker on the demo game (check/Demo): every table, model, frame table, scene and
// script read and checked, as `mahoroba --check` does it, less the printing of the report.

#include <benchmark/benchmark.h>

#include "app/check/check.h"
#include "core/process_state.h"
#include "platform/services.h"

namespace {

void BM_CheckDemo(benchmark::State& state) {
  platform::InstallNull();
  std::size_t lines = 0;
  for (auto _ : state) {
    CCheckReport report;
    CheckDataRoot(MAHOROBA_DEMO_DIR, report);
    lines = report.Sorted().size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  ResetProcessState();
}
BENCHMARK(BM_CheckDemo)->Name("check/Demo")->Unit(benchmark::kMillisecond);

}  // namespace
