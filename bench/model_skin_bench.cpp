// Skinning on the processor: the packed kernel (model/Skin) against the algorithm as written
// (model/SkinPlain) on 10,000 vertices, 30 bones and up to four influences, with the bytes each
// vertex touches and the vertex rate memory streaming would allow at those bytes
// (model/SkinMemoryBound).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "model/skeleton.h"

namespace {

struct SkinFixture {
  CBoneMgr skeleton;
  std::vector<CVertex> vertices;
  CSkinStream stream;

  SkinFixture() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    CBone* parent = nullptr;
    for (int i = 0; i < 30; ++i) {
      CBone* bone = skeleton.AddBone("b" + std::to_string(i), parent);
      bone->GetPoseMgr().AddKey(0.0f);
      bone->GetPoseMgr().Key(0).SetMatrix(MatrixRotationYawPitchRoll(u(rng), u(rng), u(rng)) *
                                          MatrixTranslation(u(rng), u(rng), u(rng)));
      bone->SetOffsetMatrix(MatrixTranslation(u(rng), u(rng), u(rng)));
      parent = i % 5 == 4 ? nullptr : bone;
    }
    skeleton.Update(0.0f);
    vertices.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
      vertices.emplace_back(Vector3{u(rng), u(rng), u(rng)});
      const int n = 1 + i % 4;
      for (int k = 0; k < n; ++k) {
        stream.Add(static_cast<std::size_t>(i), static_cast<std::int32_t>(rng() % 30), 1.0f / static_cast<float>(n));
      }
    }
  }
};

SkinFixture& Fixture() {
  static SkinFixture fixture;
  return fixture;
}

void Counters(benchmark::State& state) {
  SkinFixture& f = Fixture();
  const double n = static_cast<double>(f.vertices.size());
  state.counters["Mvertices/s"] = benchmark::Counter(n * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["bytes/vertex"] = f.stream.BytesPerVertex(f.vertices);
  state.SetBytesProcessed(static_cast<std::int64_t>(f.stream.BytesPerVertex(f.vertices) * n) *
                          static_cast<std::int64_t>(state.iterations()));
}

void Skin(benchmark::State& state) {
  SkinFixture& f = Fixture();
  for (auto _ : state) {
    f.stream.Skin(f.vertices, f.skeleton);
    benchmark::ClobberMemory();
  }
  Counters(state);
}
BENCHMARK(Skin)->Name("model/Skin");

void SkinPlainBench(benchmark::State& state) {
  SkinFixture& f = Fixture();
  for (auto _ : state) {
    SkinPlain(f.vertices, f.stream, f.skeleton);
    benchmark::ClobberMemory();
  }
  Counters(state);
}
BENCHMARK(SkinPlainBench)->Name("model/SkinPlain");

// What memory allows: a stream through buffers far larger than the caches (read one, write the
// other), turned into vertices per second at the bytes a skinned vertex touches.
void SkinMemoryBound(benchmark::State& state) {
  SkinFixture& f = Fixture();
  constexpr std::size_t kBytes = std::size_t{128} << 20;
  std::vector<char> from(kBytes, 1), to(kBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::ClobberMemory();
  }
  const double streamed = 2.0 * static_cast<double>(kBytes) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(streamed));
  state.counters["bytes/vertex"] = f.stream.BytesPerVertex(f.vertices);
  state.counters["bound Mvertices/s"] =
      benchmark::Counter(streamed / f.stream.BytesPerVertex(f.vertices) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(SkinMemoryBound)->Name("model/SkinMemoryBound")->Unit(benchmark::kMillisecond);

}  // namespace
