// The indexed collision mesh against the plain scans: the same faces and edges stored, and the
// same answer, bit for bit, to every query, on random meshes and on meshes built to hit the
// corners of the index (grid vertices, shared edges, -0, huge spheres, mixed magnitudes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "collision/collision_mesh.h"

namespace {

struct Triangle {
  Vector3 a, b, c;
};

bool Same(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }
bool Same(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
bool Same(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

std::string Show(const Vector3& v) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", v.x, v.y, v.z);
  return text;
}

// Both meshes built from the same triangles; every query goes to both.
class Twin {
 public:
  explicit Twin(const std::vector<Triangle>& triangles) : fast_(CollisionSearch::Indexed), plain_(CollisionSearch::Linear) {
    fast_.Reserve(triangles.size());  // as the model loader does
    for (const Triangle& t : triangles) {
      fast_.AddFace(t.a, t.b, t.c);
      plain_.AddFace(t.a, t.b, t.c);
    }
  }

  void ExpectSameStorage() const {
    ASSERT_EQ(fast_.Faces().size(), plain_.Faces().size());
    for (std::size_t i = 0; i < fast_.Faces().size(); ++i) {
      const auto& f = fast_.Faces()[i];
      const auto& p = plain_.Faces()[i];
      ASSERT_TRUE(Same(f.a, p.a) && Same(f.b, p.b) && Same(f.c, p.c) && Same(f.n, p.n)) << "face " << i;
    }
    const auto& fs = fast_.Line().Segments();
    const auto& ps = plain_.Line().Segments();
    ASSERT_EQ(fs.size(), ps.size());
    for (std::size_t i = 0; i < fs.size(); ++i) {
      ASSERT_TRUE(Same(fs[i].start, ps[i].start) && Same(fs[i].vector, ps[i].vector)) << "segment " << i;
    }
  }

  enum class Kind { Sphere, SphereAt, Capsule, Segment };

  // Returns whether the query hit (the same for both, or the test fails).
  bool Expect(Kind kind, const CShapeInfo& probe, const std::string& what) {
    CShapeInfo a = probe, b = probe;
    Vector3 atA = probe.position, atB = probe.position;
    bool ra = false, rb = false;
    switch (kind) {
      case Kind::Sphere: ra = fast_.SphereQuery(a), rb = plain_.SphereQuery(b); break;
      case Kind::SphereAt: ra = fast_.SphereQueryAt(a, atA), rb = plain_.SphereQueryAt(b, atB); break;
      case Kind::Capsule: ra = fast_.CapsuleQuery(a), rb = plain_.CapsuleQuery(b); break;
      case Kind::Segment: ra = fast_.SegmentQuery(a), rb = plain_.SegmentQuery(b); break;
    }
    ++queries;
    EXPECT_EQ(ra, rb) << what;
    EXPECT_EQ(a.hit, b.hit) << what;
    EXPECT_TRUE(Same(a.position, b.position)) << what << " position " << Show(a.position) << " vs " << Show(b.position);
    EXPECT_TRUE(Same(atA, atB)) << what << " at " << Show(atA) << " vs " << Show(atB);
    EXPECT_TRUE(Same(a.axis, b.axis)) << what << " axis " << Show(a.axis) << " vs " << Show(b.axis);
    EXPECT_TRUE(Same(a.hitNormal, b.hitNormal)) << what;
    EXPECT_TRUE(Same(a.contactNormals, b.contactNormals)) << what << " normals " << a.contactNormals.size() << " vs "
                                                          << b.contactNormals.size();
    EXPECT_TRUE(Same(a.contactPoints, b.contactPoints)) << what;
    if (rb) ++hits;
    return rb;
  }

  int queries = 0;
  int hits = 0;

 private:
  CollisionMesh fast_;
  CollisionMesh plain_;
};

CShapeInfo SphereProbe(const Vector3& at, float radius, const Matrix& world = Matrix{}) {
  CShapeInfo p;
  p.position = at;
  p.radius = radius;
  p.matrix = world;
  return p;
}

CShapeInfo RayProbe(const Vector3& start, const Vector3& vector, const Matrix& world = Matrix{}) {
  CShapeInfo p;
  p.position = start;
  p.axis = vector;
  p.matrix = world;
  return p;
}

// A height field of n x n cells of size 1 (two triangles each), with -0 for every zero
// coordinate in odd columns, and optionally each triangle again with its corners rotated.
std::vector<Triangle> Terrain(int n, std::mt19937& random, bool flat, bool rotatedCopies) {
  std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
  std::vector<float> height(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (float& h : height) h = flat ? 0.0f : bump(random);
  auto at = [&](int x, int z) {
    Vector3 v{static_cast<float>(x - n / 2), height[static_cast<std::size_t>(z * (n + 1) + x)],
              static_cast<float>(z - n / 2)};
    if (x % 2 == 1) {
      if (v.x == 0) v.x = -0.0f;
      if (v.y == 0) v.y = -0.0f;
      if (v.z == 0) v.z = -0.0f;
    }
    return v;
  };
  std::vector<Triangle> out;
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const Triangle t1{at(x, z), at(x, z + 1), at(x + 1, z + 1)};
      const Triangle t2{at(x + 1, z + 1), at(x + 1, z), at(x, z)};
      out.push_back(t1);
      out.push_back(t2);
      if (rotatedCopies && (x + z) % 3 == 0) {
        out.push_back({t1.b, t1.c, t1.a});
        out.push_back(t1);  // an exact duplicate, ignored
      }
    }
  }
  return out;
}

// The twelve triangles of an axis-aligned box, outward facing.
void AddBox(std::vector<Triangle>& out, const Vector3& lo, const Vector3& hi) {
  const Vector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (const auto& f : q) {
    out.push_back({p[f[0]], p[f[1]], p[f[2]]});
    out.push_back({p[f[2]], p[f[3]], p[f[0]]});
  }
}

Matrix RandomWorld(std::mt19937& random, int kind) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  switch (kind % 4) {
    case 0: return Matrix{};
    case 1: return MatrixTranslation(u(random) * 3, u(random), u(random) * 3);
    case 2: return MatrixRotationY(u(random) * 3) * MatrixTranslation(u(random), 0, u(random));
    default:
      return MatrixScaling(1.5f, 0.75f, 2.0f) * MatrixRotationYawPitchRoll(u(random), u(random) * 0.3f, 0.1f) *
             MatrixTranslation(u(random), u(random), u(random));
  }
}

// Spheres near vertices, edge midpoints and face centres, of radii from far below to far above
// the cell size, then random rays and rays through vertices and edges.
void Exercise(Twin& twin, const std::vector<Triangle>& triangles, std::mt19937& random, int spheres, int rays,
              float spread) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::uniform_int_distribution<std::size_t> pick(0, triangles.size() - 1);
  const float radii[] = {0.01f, 0.3f, 0.5f, 0.99f, 1.0f, 1.7f, 4.0f, 25.0f};
  for (int i = 0; i < spheres; ++i) {
    const Triangle& t = triangles[pick(random)];
    Vector3 centre;
    switch (i % 4) {
      case 0: centre = t.a; break;
      case 1: centre = (t.a + t.b) * 0.5f; break;
      case 2: centre = (t.a + t.b + t.c) * (1.0f / 3.0f); break;
      default: centre = t.b + Vector3{u(random), u(random), u(random)} * spread; break;
    }
    centre = centre + Vector3{0, u(random) * 0.6f, 0};
    const float radius = radii[static_cast<std::size_t>(i) % std::size(radii)];
    const Matrix world = i % 5 == 0 ? RandomWorld(random, i) : Matrix{};
    const std::string what = "sphere " + std::to_string(i) + " at " + Show(centre) + " r " + std::to_string(radius);
    twin.Expect(Twin::Kind::Sphere, SphereProbe(centre, radius, world), what);
    twin.Expect(Twin::Kind::SphereAt, SphereProbe(centre, radius, world), what + " at");
    CShapeInfo capsule = SphereProbe(centre, radius, world);
    capsule.axis = {u(random) * 0.5f, 1.2f, u(random) * 0.5f};
    twin.Expect(Twin::Kind::Capsule, capsule, what + " capsule");
  }
  for (int i = 0; i < rays; ++i) {
    const Triangle& t = triangles[pick(random)];
    Vector3 start, vector;
    switch (i % 5) {
      case 0: start = t.a + Vector3{0, 3, 0}, vector = {0, -9999, 0}; break;            // through a vertex
      case 1: start = (t.a + t.c) * 0.5f + Vector3{0, 2, 0}, vector = {0, -5, 0}; break;  // through an edge
      case 2: start = t.a + Vector3{0, 0.001f, 0}, vector = {0, -9999, 0}; break;        // a shadow ray
      case 3: {                                                                           // across, through a vertex
        const Vector3 from = Vector3{u(random), 0.5f + u(random) * 0.1f, u(random)} * spread * 4;
        start = from;
        vector = (t.b - from) * 1.5f;
        break;
      }
      default:
        start = {u(random) * spread * 3, 4 + u(random) * 2, u(random) * spread * 3};
        vector = Vec3Normalize({u(random), -0.5f - 0.5f * std::fabs(u(random)), u(random)}) * 9999.0f;
        break;
    }
    const Matrix world = i % 7 == 0 ? RandomWorld(random, i) : Matrix{};
    twin.Expect(Twin::Kind::Segment, RayProbe(start, vector, world), "ray " + std::to_string(i) + " " + Show(start));
  }
}

TEST(CollisionIndex, MatchesThePlainScansOnTerrainGridsWithSharedEdgesAndNegativeZero) {
  std::mt19937 random(1234);
  for (bool flat : {true, false}) {
    const std::vector<Triangle> triangles = Terrain(24, random, flat, true);
    Twin twin(triangles);
    twin.ExpectSameStorage();
    Exercise(twin, triangles, random, 500, 1500, 6.0f);
    EXPECT_GT(twin.hits, twin.queries / 10) << "the cases must actually touch the mesh";
  }
}

TEST(CollisionIndex, MatchesThePlainScansOnBoxesAndRandomSoups) {
  std::mt19937 random(99);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Triangle> triangles;
  AddBox(triangles, {-2, 0, -2}, {2, 3, 2});
  AddBox(triangles, {-0.0f, -0.0f, -0.0f}, {1, 1, 1});
  AddBox(triangles, {5, 0, 5}, {5.5f, 8, 6});
  for (int i = 0; i < 600; ++i) {
    const Vector3 centre{u(random) * 10, u(random) * 4, u(random) * 10};
    const float size = i % 10 == 0 ? 6.0f : 0.8f;
    triangles.push_back({centre + Vector3{u(random), u(random), u(random)} * size,
                         centre + Vector3{u(random), u(random), u(random)} * size,
                         centre + Vector3{u(random), u(random), u(random)} * size});
  }
  Twin twin(triangles);
  twin.ExpectSameStorage();
  Exercise(twin, triangles, random, 600, 2000, 3.0f);
  EXPECT_GT(twin.hits, twin.queries / 10);
}

// Keys the duplicate searches must treat exactly as == does: corners with a NaN (equal to
// nothing, not even themselves), infinities (equal to themselves), -0 against +0, and edges whose
// end start + vector rounds away from the corner it was computed from, so that the edge seen from
// the neighbouring face is a different key.
TEST(CollisionIndex, StoresTheSameFacesAndEdgesForCornersThatAreNotNumbersOrRound) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  const Vector3 o{0, 0, 0}, z{-0.0f, 0.0f, -0.0f}, x{1, 0, 0}, y{0, 1, 0};
  const Vector3 bad{nan, 0, 0}, far{inf, 0, 0}, low{0, -inf, 0};
  // 1e8 + 0.3 rounds to 1e8 in float: b - a is 0 along x, and a + (b - a) is a itself.
  const Vector3 big{1e8f, 0, 0}, bigNext{1e8f + 8.0f, 0.3f, 0}, tiny{1e8f, 0.7f, 1e-3f};
  const Vector3 frac{0.1f, 0.7f, 0.3f}, odd{3.3f, -1.7f, 0.9f}, odd2{-2.9f, 0.35f, 7.1f};
  const std::vector<Triangle> triangles = {
      {o, x, y},      {z, x, y},       {y, o, x},     {x, o, y},        // -0 equals +0; rotated; reversed
      {bad, x, y},    {bad, x, y},     {x, y, bad},   {o, bad, y},      // NaN: nothing is a duplicate
      {far, x, y},    {far, x, y},     {x, far, low}, {low, x, far},    // infinities are duplicates
      {big, bigNext, tiny}, {tiny, bigNext, big}, {bigNext, big, tiny}, {big, tiny, bigNext},
      {frac, odd, odd2}, {odd2, odd, frac}, {odd, frac, odd2},  {frac, odd2, odd},
      {o, o, o},      {o, o, x},       {x, o, o},     {bad, bad, bad},  // no area
  };
  Twin twin(triangles);
  twin.ExpectSameStorage();
  std::mt19937 random(3);
  Exercise(twin, {triangles.begin() + 16, triangles.begin() + 20}, random, 40, 40, 1.0f);
}

TEST(CollisionIndex, MatchesThePlainScansWithCornersOfVeryDifferentMagnitudes) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Triangle> triangles;
  for (int i = 0; i < 400; ++i) {
    const float scale = std::pow(10.0f, static_cast<float>(i % 9) - 3.0f);  // 1e-3 .. 1e5
    const Vector3 centre = Vector3{u(random), u(random), u(random)} * scale;
    triangles.push_back({centre, centre + Vector3{u(random), 0.1f, u(random)} * (scale * 0.5f),
                         Vector3{u(random), u(random), u(random)} * 1e5f});
    triangles.push_back({centre, centre + Vector3{1e-3f, 0, 0}, centre + Vector3{0, 0, 1e-3f}});
    // Slivers and faces with no area.
    triangles.push_back({centre, centre + Vector3{1, 0, 0}, centre + Vector3{2, 1e-6f, 0}});
    triangles.push_back({centre, centre, centre + Vector3{0, 1, 0}});
  }
  Twin twin(triangles);
  twin.ExpectSameStorage();
  Exercise(twin, triangles, random, 300, 2000, 1.0f);
  EXPECT_GT(twin.hits, 0);
}

// Segment queries cut the segment once per nearer face crossed, and each cut rounds its end a
// little off the original line; the index gathers faces along that line and must gather again
// when a query cuts often. Floors stacked far to near (every one cuts), grazing rays along the
// terrain, and rays aimed exactly at shared vertices and edge midpoints of a flat grid.
TEST(CollisionIndex, MatchesThePlainScansForRaysThatCutOftenGrazeOrMeetSharedEdges) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Triangle> triangles = Terrain(16, random, false, false);
  // Stacked floors over the terrain, the lowest first: a ray down through them cuts at each.
  for (int level = 0; level < 40; ++level) {
    const float y = 1.0f + 0.37f * static_cast<float>(level);
    triangles.push_back({{-3, y, -3}, {-3, y, 3.5f}, {3.5f, y, 3.5f}});
    triangles.push_back({{3.5f, y, 3.5f}, {3.5f, y, -3}, {-3, y, -3}});
  }
  std::vector<std::unique_ptr<Twin>> twins;
  twins.push_back(std::make_unique<Twin>(triangles));
  twins.push_back(std::make_unique<Twin>(Terrain(12, random, true, false)));
  for (const auto& twin : twins) {
    for (int i = 0; i < 600; ++i) {
      Vector3 start, vector;
      switch (i % 4) {
        case 0: {  // down through every floor, from far above and from a large offset
          const float far = i % 8 == 0 ? 1000.0f : 40.0f;
          start = {u(random) * 3, far, u(random) * 3};
          vector = {u(random) * 0.5f, -far - 10, u(random) * 0.5f};
          break;
        }
        case 1: {  // grazing: nearly level, just above the ground, across the whole mesh
          start = {-9.0f, 0.55f + 0.05f * u(random), u(random) * 6};
          vector = Vector3{18.0f, -0.02f - 0.03f * std::fabs(u(random)), u(random) * 4} * (i % 8 == 1 ? 600.0f : 1.0f);
          break;
        }
        case 2: {  // at a grid vertex of the flat mesh, from a slant
          const Vector3 vertex{static_cast<float>(static_cast<int>(u(random) * 5)), 0.0f,
                               static_cast<float>(static_cast<int>(u(random) * 5))};
          start = vertex + Vector3{u(random) * 4, 3.0f + u(random), u(random) * 4};
          vector = (vertex - start) * 2.0f;
          break;
        }
        default: {  // at the midpoint of a shared edge (a cell diagonal or a cell side)
          const float x = static_cast<float>(static_cast<int>(u(random) * 5)), z = static_cast<float>(static_cast<int>(u(random) * 5));
          const Vector3 mid = i % 8 == 3 ? Vector3{x + 0.5f, 0, z + 0.5f} : Vector3{x + 0.5f, 0, z};
          start = mid + Vector3{u(random) * 2, 2.0f, u(random) * 2};
          vector = (mid - start) * 3.0f;
          break;
        }
      }
      const Matrix world = i % 9 == 0 ? RandomWorld(random, i) : Matrix{};
      twin->Expect(Twin::Kind::Segment, RayProbe(start, vector, world), "ray " + std::to_string(i) + " " + Show(start));
    }
    EXPECT_GT(twin->hits, twin->queries / 3);
  }
}

// A line on its own (not a mesh's) keeps an index of its own segments.
TEST(CollisionIndex, AStandaloneLineMatchesThePlainEdgeScan) {
  std::mt19937 random(55);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const std::vector<Triangle> triangles = Terrain(14, random, false, true);
  CollisionLine fast(CollisionSearch::Indexed), plain(CollisionSearch::Linear);
  for (const Triangle& t : triangles) {
    for (CollisionLine* line : {&fast, &plain}) {
      line->AddSegment(t.a, t.b - t.a);
      line->AddSegment(t.b, t.c - t.b);
      line->AddSegment(t.c, t.a - t.c);
    }
  }
  ASSERT_EQ(fast.Segments().size(), plain.Segments().size());
  std::uniform_int_distribution<std::size_t> pick(0, triangles.size() - 1);
  const float radii[] = {0.05f, 0.4f, 0.9f, 2.5f, 12.0f};
  int pushed = 0;
  for (int i = 0; i < 1500; ++i) {
    const Triangle& t = triangles[pick(random)];
    Vector3 centre = (i % 2 == 0 ? (t.a + t.b) * 0.5f : t.c) + Vector3{u(random), u(random), u(random)} * 0.4f;
    Vector3 same = centre;
    CShapeInfo a, b;
    a.radius = b.radius = radii[static_cast<std::size_t>(i) % std::size(radii)];
    const bool ra = fast.EdgeQuery(a, centre), rb = plain.EdgeQuery(b, same);
    ASSERT_EQ(ra, rb) << i;
    ASSERT_TRUE(Same(centre, same)) << i << " " << Show(centre) << " vs " << Show(same);
    ASSERT_EQ(a.hit, b.hit) << i;
    pushed += rb;
  }
  EXPECT_GT(pushed, 100);
}

TEST(CollisionIndex, MatchesThePlainScansForProbesThatAreNotFiniteOrHuge) {
  std::mt19937 random(3);
  const std::vector<Triangle> triangles = Terrain(8, random, false, false);
  Twin twin(triangles);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  for (float radius : {0.0f, -1.0f, nan, inf, 1e30f}) {
    twin.Expect(Twin::Kind::Sphere, SphereProbe({0.5f, 0.1f, 0.5f}, radius), "radius " + std::to_string(radius));
  }
  twin.Expect(Twin::Kind::Sphere, SphereProbe({nan, 0, 0}, 0.5f), "nan centre");
  twin.Expect(Twin::Kind::Segment, RayProbe({0.5f, 5, 0.5f}, {0, -inf, 0}), "infinite ray");
  twin.Expect(Twin::Kind::Segment, RayProbe({0.5f, 5, 0.5f}, {0, nan, 0}), "nan ray");
  twin.Expect(Twin::Kind::Segment, RayProbe({-1e30f, 1, 0.25f}, {2e30f, -1, 0}), "ray across everything");
}

}  // namespace
