// Load speed of the model loader against Assimp's COLLADA import (no post-processing) on the
// same generated files: static and skinned, about 1, 10 and 50 MB. The files are written once by
// tools/make_collada.py into the system's temporary folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/file_system.h"
#include "model/collada.h"
#include "platform/services.h"

#if MAHOROBA_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace {

const std::filesystem::path& BenchDir() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mahoroba-bench-collada";
  return dir;
}

// Generates the files on first use; false when the generator could not run.
bool EnsureFiles() {
  static const bool ready = [] {
    if (std::filesystem::exists(BenchDir() / "skinned_50mb.dae")) return true;
    const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
    const std::string command = "python3 '" + (source / "tools" / "make_collada.py").string() + "' bench '" +
                                BenchDir().string() + "'";
    std::filesystem::create_directories(BenchDir());
    return std::system(command.c_str()) == 0;
  }();
  return ready;
}

void ReportRate(benchmark::State& state, std::uintmax_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * static_cast<std::int64_t>(state.iterations()));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// One load by this loader of the file in the data root; false (the state skipped) on failure.
bool LoadOnce(benchmark::State& state, const char* file) {
  Collada model;
  if (!model.Load(GetDataRoot() + file)) {
    state.SkipWithError("load failed");
    return false;
  }
  benchmark::DoNotOptimize(model.Vertices().data());
  return true;
}

void LoadCollada(benchmark::State& state, const char* file) {
  if (!EnsureFiles()) {
    state.SkipWithError("the benchmark files could not be generated");
    return;
  }
  platform::InstallNull();
  SetDataRoot(BenchDir().string());
  const std::uintmax_t bytes = std::filesystem::file_size(BenchDir() / file);
  for (auto _ : state) {
    if (!LoadOnce(state, file)) return;
  }
  ReportRate(state, bytes);
}

#if MAHOROBA_HAVE_ASSIMP
// One import by Assimp, without post-processing.
bool ImportOnce(benchmark::State& state, const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr) {
    state.SkipWithError(importer.GetErrorString());
    return false;
  }
  benchmark::DoNotOptimize(scene->mNumMeshes);
  return true;
}

void LoadAssimp(benchmark::State& state, const char* file) {
  if (!EnsureFiles()) {
    state.SkipWithError("the benchmark files could not be generated");
    return;
  }
  const std::string path = (BenchDir() / file).string();
  const std::uintmax_t bytes = std::filesystem::file_size(path);
  for (auto _ : state) {
    if (!ImportOnce(state, path)) return;
  }
  ReportRate(state, bytes);
}

// Both loaders in every iteration, one after the other (the order alternating), each timed on its
// own: the ratio of their speeds then comes from the same seconds, whatever the machine does
// from one minute to the next.
void LoadPair(benchmark::State& state, const char* file) {
  if (!EnsureFiles()) {
    state.SkipWithError("the benchmark files could not be generated");
    return;
  }
  platform::InstallNull();
  SetDataRoot(BenchDir().string());
  const std::string path = (BenchDir() / file).string();
  const std::uintmax_t bytes = std::filesystem::file_size(path);
  using Clock = std::chrono::steady_clock;
  double ours = 0.0, theirs = 0.0;
  bool oursFirst = true;
  for (auto _ : state) {
    double seconds[2] = {0.0, 0.0};
    for (int turn = 0; turn < 2; ++turn) {
      const bool mine = (turn == 0) == oursFirst;
      const auto start = Clock::now();
      if (!(mine ? LoadOnce(state, file) : ImportOnce(state, path))) return;
      seconds[mine ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ours += seconds[0];
    theirs += seconds[1];
    oursFirst = !oursFirst;
    state.SetIterationTime(seconds[0] + seconds[1]);
  }
  const double megabytes = static_cast<double>(bytes) / 1e6 * static_cast<double>(state.iterations());
  state.counters["Collada MB/s"] = megabytes / ours;
  state.counters["Assimp MB/s"] = megabytes / theirs;
  state.counters["x Assimp"] = theirs / ours;
}
#endif

const char* const kFiles[] = {"static_1mb.dae", "static_10mb.dae", "static_50mb.dae",
                              "skinned_1mb.dae", "skinned_10mb.dae", "skinned_50mb.dae"};

// Short repetitions, interleaved with the other benchmarks' (bench_main.cpp): the median of each
// loader then comes from the same minutes as the other's.
void Configure(benchmark::internal::Benchmark* b, bool manualTime = false) {
  b->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
  if (manualTime) {
    b->UseManualTime();
  } else {
    b->UseRealTime();
  }
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

const bool registered = [] {
  for (const char* file : kFiles) {
    Configure(benchmark::RegisterBenchmark((std::string("model/LoadCollada/") + file).c_str(), LoadCollada, file));
#if MAHOROBA_HAVE_ASSIMP
    Configure(benchmark::RegisterBenchmark((std::string("model/LoadAssimp/") + file).c_str(), LoadAssimp, file));
    Configure(benchmark::RegisterBenchmark((std::string("model/LoadPair/") + file).c_str(), LoadPair, file), true);
#endif
  }
  return true;
}();

}  // namespace
