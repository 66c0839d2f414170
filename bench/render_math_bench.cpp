/*
 * Measures two matrix operations on their own: a chain of products in which each needs the one
 * before, and a batch of 1,024 point transforms reported as points per second.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/math.h"

// The per-frame matrix work of the game: chains of products per object and bone, and one point
// transform per skinned vertex.

static void MatrixMultiply(benchmark::State& state) {
  const Matrix a = MatrixRotationYawPitchRoll(0.3f, 0.5f, 0.7f) * MatrixTranslation(1, 2, 3);
  Matrix b = MatrixScaling(1.5f, 1.5f, 1.5f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    // The result feeds the next product, so the multiplications cannot overlap freely or be moved
    // out of the loop.
    b = a * b;
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(MatrixMultiply)->Name("render/MatrixMultiply");

static void Vec3TransformCoordBench(benchmark::State& state) {
  const Matrix m = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0}) *
                   MatrixPerspectiveFovLH(0.785398f, 640.0f / 480.0f, 0.1f, 1000.0f);
  std::vector<Vector3> points(1024);
  for (size_t i = 0; i < points.size(); ++i) {
    const float f = static_cast<float>(i);
    // z runs from 1 to about 31.7 and the eye is at z = -8 looking forward, so every point is in
    // front of it and the divide by w never meets zero.
    points[i] = {f * 0.01f, f * -0.02f, 1.0f + f * 0.03f};
  }
  std::vector<Vector3> out(points.size());
  for (auto _ : state) {
    for (size_t i = 0; i < points.size(); ++i) out[i] = Vec3TransformCoord(points[i], m);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(points.size()));
}
BENCHMARK(Vec3TransformCoordBench)->Name("render/Vec3TransformCoord");
