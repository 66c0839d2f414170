// The benchmark program's entry point: Google Benchmark's, with one default of its own. The
// repetitions of the benchmarks run interleaved in random order (unless the command line sets
// --benchmark_enable_random_interleaving itself), so that benchmarks compared with each other,
// such as a loader and the importer it is measured against, see the same machine: on a shared
// machine the speed drifts by up to twice from one minute to the next.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  if (!given) args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
