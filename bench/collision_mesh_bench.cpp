/*
 * Times the building of a collision mesh and the sphere, capsule and ray queries on it, for both
 * kinds of search. Level makes the triangles, BuiltMesh keeps one finished mesh for each size and
 * search, and Spots supplies the probe positions. A query benchmark fetches its mesh and spots
 * before the timed loop, so only the probe and the query are measured, while BuildMesh makes a new
 * mesh in every iteration. Level and Extent repeat the same grid formula, so a change to one must
 * be made in the other.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "collision/collision_mesh.h"

// A level: a rolling height field of about n triangles on cells of one unit, centred on the
// origin. Each benchmark has a Linear twin running the plain scans on the same data.

namespace {

struct Triangle {
  Vector3 a, b, c;
};

std::vector<Triangle> Level(int n) {
  // Two triangles fill a cell, so n / 2 cells are needed, rounded up to a full square: 1,000
  // triangles give sqrt(500) = 22.4, hence 23 cells a side.
  const int side = static_cast<int>(std::ceil(std::sqrt(n / 2.0)));
  auto height = [](int x, int z) {
    return 1.5f * std::sin(static_cast<float>(x) * 0.21f) * std::cos(static_cast<float>(z) * 0.17f);
  };
  auto at = [&](int x, int z) {
    return Vector3{static_cast<float>(x - side / 2), height(x, z), static_cast<float>(z - side / 2)};
  };
  std::vector<Triangle> out;
  // Both loops stop once n is reached, as the square may hold more: 23 x 23 cells would give 1,058
  // triangles, and 1,000 are kept. Cells come in pairs of triangles, so an odd n yields one extra.
  for (int z = 0; z < side && static_cast<int>(out.size()) < n; ++z) {
    for (int x = 0; x < side && static_cast<int>(out.size()) < n; ++x) {
      // The two halves share the diagonal from (x, z) to (x + 1, z + 1) and wind the same way, so
      // their normals face the same side.
      out.push_back({at(x, z), at(x, z + 1), at(x + 1, z + 1)});
      out.push_back({at(x + 1, z + 1), at(x + 1, z), at(x, z)});
    }
  }
  return out;
}

// Half the side of the level's grid, in units: 11.5 for 1,000 triangles.
float Extent(int n) { return static_cast<float>(std::ceil(std::sqrt(n / 2.0))) * 0.5f; }

// Builds the mesh on the first request and returns the same one afterwards. The library may call a
// benchmark function several times while it settles the iteration count, and without the cache
// each call would build again. The reference stays valid because entries are never erased.
const CollisionMesh& BuiltMesh(int n, CollisionSearch search) {
  static std::map<std::pair<int, int>, std::unique_ptr<CollisionMesh>> meshes;
  auto& slot = meshes[{n, static_cast<int>(search)}];
  if (!slot) {
    slot = std::make_unique<CollisionMesh>(search);
    for (const Triangle& t : Level(n)) slot->AddFace(t.a, t.b, t.c);
    slot->BuildIndex();
  }
  return *slot;
}

// Probe positions spread over the level, the same for both twins.
std::vector<Vector3> Spots(int n, float lift) {
  // The fixed seed makes every call with the same n and lift return the same spots.
  std::mt19937 random(42);
  // A tenth is left free at the rim: for 1,000 triangles the spots lie within 10.35 of the origin.
  const float e = Extent(n) * 0.9f;
  std::uniform_real_distribution<float> u(-e, e);
  std::vector<Vector3> spots;
  for (int i = 0; i < 256; ++i) {
    const float x = u(random), z = u(random);
    spots.push_back({x, 1.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + lift, z});
  }
  return spots;
}

void BuildMesh(benchmark::State& state, CollisionSearch search) {
  const std::vector<Triangle> level = Level(static_cast<int>(state.range(0)));
  // The mesh is created and destroyed inside the loop, so its allocations and its destructor count
  // towards the time; generating the level does not.
  for (auto _ : state) {
    CollisionMesh mesh(search);
    mesh.Reserve(level.size());  // as the model loader does
    for (const Triangle& t : level) mesh.AddFace(t.a, t.b, t.c);
    mesh.BuildIndex();
    benchmark::DoNotOptimize(mesh.Faces().data());
  }
  // Counts triangles, so the rates at different sizes can be compared directly.
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(level.size()));
}

void SphereQuery(benchmark::State& state, CollisionSearch search) {
  const int n = static_cast<int>(state.range(0));
  const CollisionMesh& mesh = BuiltMesh(n, search);
  const std::vector<Vector3> spots = Spots(n, 0.3f);
  std::size_t i = 0;
  for (auto _ : state) {
    // A new probe each time, so that nothing a query writes into it carries over to the next one.
    CShapeInfo probe;
    // Cycles through the 256 spots, so the result does not hang on one lucky or unlucky position.
    probe.position = spots[i++ % spots.size()];
    probe.radius = 0.5f;
    benchmark::DoNotOptimize(mesh.SphereQuery(probe));
    benchmark::DoNotOptimize(probe.position);
  }
}

void CapsuleQuery(benchmark::State& state, CollisionSearch search) {
  const int n = static_cast<int>(state.range(0));
  const CollisionMesh& mesh = BuiltMesh(n, search);
  const std::vector<Vector3> spots = Spots(n, 0.3f);
  std::size_t i = 0;
  for (auto _ : state) {
    CShapeInfo probe;
    probe.position = spots[i++ % spots.size()];
    probe.axis = {0, 1.2f, 0};
    probe.radius = 0.5f;
    benchmark::DoNotOptimize(mesh.CapsuleQuery(probe));
    benchmark::DoNotOptimize(probe.position);
  }
}

// The round shadow's ground ray: 9,999 units straight down from just above the ground.
void ShadowRay(benchmark::State& state, CollisionSearch search) {
  const int n = static_cast<int>(state.range(0));
  const CollisionMesh& mesh = BuiltMesh(n, search);
  const std::vector<Vector3> spots = Spots(n, 0.8f);
  std::size_t i = 0;
  for (auto _ : state) {
    CShapeInfo probe;
    probe.position = spots[i++ % spots.size()];
    probe.axis = {0, -9999, 0};
    benchmark::DoNotOptimize(mesh.SegmentQuery(probe));
    benchmark::DoNotOptimize(probe.axis);
  }
}

// The mouse pointer's ray: from a camera above one corner of the level across it to a spot on
// the ground, 9,999 units long.
void PickRay(benchmark::State& state, CollisionSearch search) {
  const int n = static_cast<int>(state.range(0));
  const CollisionMesh& mesh = BuiltMesh(n, search);
  const std::vector<Vector3> spots = Spots(n, 0.0f);
  const float e = Extent(n);
  const Vector3 eye{-e, 12.0f, -e};
  std::size_t i = 0;
  for (auto _ : state) {
    CShapeInfo probe;
    probe.position = eye;
    // Normalising first gives every ray the same length, however near its spot is. The eye is at
    // height 12 and no spot is above 1.5, so the direction is never zero.
    probe.axis = Vec3Normalize(spots[i++ % spots.size()] - eye) * 9999.0f;
    benchmark::DoNotOptimize(mesh.SegmentQuery(probe));
    benchmark::DoNotOptimize(probe.axis);
  }
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(100000); }

}  // namespace

BENCHMARK_CAPTURE(BuildMesh, Indexed, CollisionSearch::Indexed)
    ->Name("collision/BuildMesh")->Apply(Sizes)->Unit(benchmark::kMillisecond);
// The plain pairwise search is quadratic: about two minutes at 100,000 triangles.
BENCHMARK_CAPTURE(BuildMesh, Linear, CollisionSearch::Linear)
    ->Name("collision/BuildMeshLinear")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Registered apart from the smaller sizes to fix it at a single iteration; otherwise the library
// would choose the count itself.
BENCHMARK_CAPTURE(BuildMesh, Linear, CollisionSearch::Linear)
    ->Name("collision/BuildMeshLinear")->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SphereQuery, Indexed, CollisionSearch::Indexed)->Name("collision/SphereQuery")->Apply(Sizes);
// At 100,000 triangles the Linear twins also need the slow build described above, before their
// loop starts; BuiltMesh lets them share it within one process.
BENCHMARK_CAPTURE(SphereQuery, Linear, CollisionSearch::Linear)->Name("collision/SphereQueryLinear")->Apply(Sizes);
BENCHMARK_CAPTURE(CapsuleQuery, Indexed, CollisionSearch::Indexed)->Name("collision/CapsuleQuery")->Apply(Sizes);
BENCHMARK_CAPTURE(CapsuleQuery, Linear, CollisionSearch::Linear)->Name("collision/CapsuleQueryLinear")->Apply(Sizes);
BENCHMARK_CAPTURE(ShadowRay, Indexed, CollisionSearch::Indexed)->Name("collision/ShadowRay")->Apply(Sizes);
BENCHMARK_CAPTURE(ShadowRay, Linear, CollisionSearch::Linear)->Name("collision/ShadowRayLinear")->Apply(Sizes);
BENCHMARK_CAPTURE(PickRay, Indexed, CollisionSearch::Indexed)->Name("collision/PickRay")->Apply(Sizes);
BENCHMARK_CAPTURE(PickRay, Linear, CollisionSearch::Linear)->Name("collision/PickRayLinear")->Apply(Sizes);
