#include "collision/collision_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using collision_detail::kRelativeMargin;
using collision_detail::SpatialGrid;

namespace {

// How far one cut of a segment query can move the segment's end off the original line, relative
// to the sum of the largest start and vector coordinates: the rounding of p = s + t d and of
// p - s, three half units in the last place of a float, with room to spare.
constexpr double kRayRoundingPerCut = 2.5e-7;

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

double MaxAbs(const Vector3& v) {
  return std::max({std::fabs(static_cast<double>(v.x)), std::fabs(static_cast<double>(v.y)),
                   std::fabs(static_cast<double>(v.z))});
}

void ToDouble(const Vector3& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The vector arithmetic of core/math, inline for the inner loops: the same formulas in the
// same order, so the results are the same floats.
inline Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Mul(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
inline Vector3 Unit(const Vector3& v) {
  const float length = Length(v);
  if (length == 0.0f) return v;
  return Mul(v, 1.0f / length);
}

using CFace = CollisionMesh::CFace;
using CSegment = CollisionLine::CSegment;

// A face without a unit normal (zero area, or not finite) has no surface to touch.
inline bool HasSurface(const CFace& f) {
  const float lengthSq = Dot(f.n, f.n);
  return lengthSq >= 0.25f && lengthSq <= 4.0f;
}

// Points on an edge count as inside.
inline bool Inside(const CFace& f, const Vector3& q) {
  return Dot(f.n, Cross(Sub(f.b, f.a), Sub(q, f.b))) >= 0.0f && Dot(f.n, Cross(Sub(f.c, f.b), Sub(q, f.c))) >= 0.0f &&
         Dot(f.n, Cross(Sub(f.a, f.c), Sub(q, f.a))) >= 0.0f;
}

// The sphere rests against the face from its front: 0 <= distance < radius and the foot point
// inside. The centre moves onto the face's normal at the radius.
inline bool PushFromFace(const CFace& f, Vector3& centre, float radius) {
  if (!HasSurface(f)) return false;
  const float dist = Dot(Sub(centre, f.a), f.n);
  if (!(dist >= 0.0f && dist < radius)) return false;
  const Vector3 q = Sub(centre, Mul(f.n, dist));
  if (!Inside(f, q)) return false;
  centre = Add(q, Mul(f.n, radius));
  return true;
}

// Only a segment running against the normal crosses; *p is the crossing point.
inline bool CrossesFace(const CFace& f, const Vector3& s, const Vector3& d, Vector3& p) {
  if (!HasSurface(f)) return false;
  if (!(Dot(f.n, d) < 0.0f)) return false;
  const float ha = Dot(Sub(s, f.a), f.n);
  const float hb = Dot(Sub(Add(s, d), f.a), f.n);
  if (!(ha * hb < 0.0f)) return false;
  const float t = std::fabs(ha) / (std::fabs(ha) + std::fabs(hb));
  p = Add(s, Mul(d, t));
  return Inside(f, p);
}

// Pushes the sphere off the edge's interior (the foot point strictly between the ends).
inline bool PushFromEdge(const CSegment& segment, Vector3& centre, float radius) {
  const Vector3 u = Unit(segment.vector);
  const float t = Dot(Sub(centre, segment.start), u);
  const Vector3 q = Add(segment.start, Mul(u, t));
  const Vector3 end = Add(segment.start, segment.vector);
  const Vector3 away = Sub(centre, q);
  if (!(Length(away) < radius)) return false;
  if (!(Dot(Sub(q, end), Sub(q, segment.start)) < 0.0f)) return false;
  centre = Add(q, Mul(Unit(away), radius));
  return true;
}

// Item boxes for the grid, as floats. Corners are exact in float and the margin (relative to the
// coordinates' size) is thousands of units in the last place, far above both the rounding of the
// exact tests and that of the float arithmetic here.
class BoxBuilder {
 public:
  void Include(const Vector3& p) {
    if (!IsFinite(p)) {
      always_ = true;
      return;
    }
    const float v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      lo_[a] = std::min(lo_[a], v[a]);
      hi_[a] = std::max(hi_[a], v[a]);
      size_ = std::max(size_, std::fabs(v[a]));
    }
  }
  // An edge reaches from its start to start + vector as computed in float.
  void IncludeSegment(const CSegment& segment) {
    Include(segment.start);
    Include(segment.start + segment.vector);
  }
  void MakeAlways() { always_ = true; }

  // lo xyz, hi xyz; from -inf to +inf for an item every query must test, empty (lo above hi)
  // when nothing was included.
  void Write(float out[6]) const {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    if (always_) {
      Always(out);
      return;
    }
    if (lo_[0] > hi_[0]) {
      for (int a = 0; a < 3; ++a) out[a] = kInf, out[a + 3] = -kInf;
      return;
    }
    float extent = 0.0f;
    for (int a = 0; a < 3; ++a) extent = std::max(extent, hi_[a] - lo_[a]);
    // An edge's own reach counts its start, its end and its vector (at most the extent).
    const float margin = static_cast<float>(kRelativeMargin) * 1.01f * (2.0f * size_ + extent) + 1e-30f;
    for (int a = 0; a < 3; ++a) {
      out[a] = lo_[a] - margin;
      out[a + 3] = hi_[a] + margin;
    }
  }

 private:
  static void Always(float out[6]) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) out[a] = -kInf, out[a + 3] = kInf;
  }

  float lo_[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::infinity()};
  float hi_[3] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()};
  float size_ = 0.0f;
  bool always_ = false;
};

// A face with a surface reaches its corners; a sliver's normal is too uncertain to bound where
// its tests can succeed, so every query tests it.
void IncludeFace(const CFace& f, BoxBuilder& box) {
  if (!HasSurface(f)) return;
  const Vector3 e1 = f.b - f.a, e2 = f.c - f.b;
  const Vector3 cross = Vec3Cross(e1, e2);
  const double crossSq = static_cast<double>(cross.x) * cross.x + static_cast<double>(cross.y) * cross.y +
                         static_cast<double>(cross.z) * cross.z;
  const double e1Sq = static_cast<double>(e1.x) * e1.x + static_cast<double>(e1.y) * e1.y + static_cast<double>(e1.z) * e1.z;
  const double e2Sq = static_cast<double>(e2.x) * e2.x + static_cast<double>(e2.y) * e2.y + static_cast<double>(e2.z) * e2.z;
  if (!(crossSq >= 1e-4 * e1Sq * e2Sq) || !std::isfinite(crossSq)) {
    box.MakeAlways();
    return;
  }
  box.Include(f.a);
  box.Include(f.b);
  box.Include(f.c);
}

// Runs test(i) over items 0..count-1 in order, as a full scan would, but only over those
// gatherBox (ascending, a superset of the items whose boxes meet the box) and mayMeet cannot rule
// out for a sphere of the given radius around the moving centre. test returns
// whether it moved the centre; once the centre has left the margin its candidates were
// gathered with, they are gathered again and the walk goes on after the current item.
template <class Gather, class MayMeet, class Test>
void VisitAroundCentre(bool indexed, Gather gatherBox, MayMeet mayMeet, std::size_t count,
                       std::vector<std::uint32_t>& candidates, const Vector3& centre, float radius, Test test) {
  const double margin = 0.5 * radius;
  auto gather = [&](const Vector3& at) {
    const double half = margin + radius;
    const double slack = collision_detail::kQueryMargin * (MaxAbs(at) + half) + 1e-30;
    double lo[3], hi[3], c[3];
    ToDouble(at, c);
    for (int a = 0; a < 3; ++a) {
      lo[a] = c[a] - half - slack;
      hi[a] = c[a] + half + slack;
    }
    return gatherBox(lo, hi, candidates);
  };
  std::size_t next = 0;
  if (indexed && radius > 0.0f && std::isfinite(radius)) {
    Vector3 gatheredAt = centre;
    bool gathered = gather(gatheredAt);
    std::size_t k = 0;
    // The box around the current centre that an item must meet to be tested.
    float lo[3], hi[3];
    auto around = [&] {
      const float reach = radius + static_cast<float>(kRelativeMargin * (MaxAbs(centre) + radius)) + 1e-30f;
      lo[0] = centre.x - reach, lo[1] = centre.y - reach, lo[2] = centre.z - reach;
      hi[0] = centre.x + reach, hi[1] = centre.y + reach, hi[2] = centre.z + reach;
    };
    around();
    while (gathered && k < candidates.size()) {
      const std::uint32_t i = candidates[k++];
      if (!mayMeet(i, lo, hi) || !test(i)) continue;
      around();
      const bool left = std::fabs(static_cast<double>(centre.x) - gatheredAt.x) > margin ||
                        std::fabs(static_cast<double>(centre.y) - gatheredAt.y) > margin ||
                        std::fabs(static_cast<double>(centre.z) - gatheredAt.z) > margin || !IsFinite(centre);
      if (!left) continue;
      gatheredAt = centre;
      gathered = gather(gatheredAt);
      if (!gathered) next = i + 1;
      k = static_cast<std::size_t>(std::upper_bound(candidates.begin(), candidates.end(), i) - candidates.begin());
    }
    if (gathered) return;
  }
  for (std::size_t i = next; i < count; ++i) test(static_cast<std::uint32_t>(i));
}

// The world direction of a model-space normal: through the inverse transpose, made unit length,
// so that a scaled mesh reports unit normals perpendicular to its world surfaces.
Vector3 WorldNormal(const Vector3& n, const Matrix& normalMatrix) {
  return Vec3Normalize(Vec3TransformNormal(n, normalMatrix));
}

}  // namespace

// ---- CollisionLine ----

bool CollisionLine::StoredFrom(std::uint32_t id, const Vector3& vector) const {
  if (id >= newestFrom_.size()) return false;
  for (std::uint32_t i = newestFrom_[id]; i != PointIndex::kNone; i = olderFrom_[i]) {
    if (Equal(segments_[i].vector, vector)) return true;
  }
  return false;
}

void CollisionLine::Add(const Vector3& start, const Vector3& vector, std::uint32_t startId, const Vector3& endPoint,
                        std::uint32_t endId) {
  if (startId != PointIndex::kNone && StoredFrom(startId, vector)) return;
  const Vector3 end = start + vector;
  if (!Equal(end, endPoint)) endId = points_.Find(end);
  if (endId != PointIndex::kNone && StoredFrom(endId, -vector)) return;
  const auto index = static_cast<std::uint32_t>(segments_.size());
  segments_.push_back({start, vector});
  grid_.Clear();
  if (startId == PointIndex::kNone) {
    olderFrom_.push_back(PointIndex::kNone);
    return;
  }
  if (startId >= newestFrom_.size()) newestFrom_.resize(points_.Count(), PointIndex::kNone);
  olderFrom_.push_back(newestFrom_[startId]);
  newestFrom_[startId] = index;
}

void CollisionLine::AddSegment(const Vector3& start, const Vector3& vector) {
  if (search_ == CollisionSearch::Linear) {
    const Vector3 end = start + vector;
    const Vector3 back = -vector;
    for (const CSegment& s : segments_) {
      if (Equal(s.start, start) && Equal(s.vector, vector)) return;
      if (Equal(s.start, end) && Equal(s.vector, back)) return;
    }
    segments_.push_back({start, vector});
    return;
  }
  const std::uint32_t startId = points_.FindOrAdd(start);
  Add(start, vector, startId, start, startId);
}

void CollisionLine::BuildIndex() const {
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  float* boxes = grid_.StartBuild(segments_.size());
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    BoxBuilder box;
    box.IncludeSegment(segments_[i]);
    box.Write(boxes + 6 * i);
  }
  grid_.Build();
}

bool CollisionLine::EdgeQuery(CShapeInfo& probe, Vector3& centre) const {
  const bool indexed = search_ == CollisionSearch::Indexed;
  if (indexed) BuildIndex();
  bool pushed = false;
  const float radius = probe.radius;
  auto gather = [this](const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) {
    return grid_.GatherBox(lo, hi, out);
  };
  auto mayMeet = [this](std::uint32_t i, const float lo[3], const float hi[3]) { return grid_.MayMeet(i, lo, hi); };
  VisitAroundCentre(indexed, gather, mayMeet, segments_.size(), candidates_, centre, radius, [&](std::uint32_t i) {
    if (!PushFromEdge(segments_[i], centre, radius)) return false;
    probe.hit = true;
    pushed = true;
    return true;
  });
  return pushed;
}

// ---- CollisionMesh ----

bool CollisionMesh::Find(const Vector3& a, const Vector3& b, const Vector3& c) const {
  for (const CFace& f : faces_) {
    if (Equal(f.a, a) && Equal(f.b, b) && Equal(f.c, c)) return true;
  }
  return false;
}

std::uint32_t CollisionMesh::CornerId(const Vector3& p) {
  for (int k = 0; k < 3; ++k) {
    if (lastId_[k] != collision_detail::PointIndex::kNone && Equal(lastCorner_[k], p)) return lastId_[k];
  }
  return line_.points_.FindOrAdd(p);
}

void CollisionMesh::Reserve(std::size_t faces) {
  // Beyond any real mesh, and the growth takes over (reserving is only a hint).
  faces = std::min<std::size_t>(faces, std::size_t{1} << 26);
  faces_.reserve(faces);
  faceLinks_.reserve(faces);
  edgeEnd_.reserve(faces);
  // A closed mesh has one and a half edges per face, loose triangles three; room reserved and
  // left unused is never touched.
  line_.segments_.reserve(3 * faces);
  line_.olderFrom_.reserve(3 * faces);
}

void CollisionMesh::AddFace(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 ab = b - a, bc = c - b, ca = a - c;
  if (search_ == CollisionSearch::Linear) {
    if (Find(a, b, c)) return;
    faces_.push_back({a, b, c, Vec3Normalize(Vec3Cross(ab, bc))});
    line_.AddSegment(a, ab);
    line_.AddSegment(b, bc);
    line_.AddSegment(c, ca);
    return;
  }
  using PointIndex = collision_detail::PointIndex;
  constexpr std::uint32_t kNone = PointIndex::kNone;
  PointIndex& points = line_.points_;
  const std::uint32_t ia = CornerId(a), ib = CornerId(b), ic = CornerId(c);
  lastCorner_[0] = a, lastCorner_[1] = b, lastCorner_[2] = c;
  lastId_[0] = ia, lastId_[1] = ib, lastId_[2] = ic;
  // Equal corners have equal numbers, and a corner with a NaN (no number) equals nothing.
  const bool keyed = ia != kNone && ib != kNone && ic != kNone;
  if (keyed && ia < newestAt_.size()) {
    for (std::uint32_t f = newestAt_[ia]; f != kNone; f = faceLinks_[f].older) {
      if (faceLinks_[f].b == ib && faceLinks_[f].c == ic) return;
    }
  }
  const auto index = static_cast<std::uint32_t>(faces_.size());
  faces_.push_back({a, b, c, Vec3Normalize(Vec3Cross(ab, bc))});
  grid_.Clear();
  if (keyed) {
    if (ia >= newestAt_.size()) newestAt_.resize(points.Count(), kNone);
    faceLinks_.push_back({ib, ic, newestAt_[ia]});
    newestAt_[ia] = index;
  } else {
    faceLinks_.push_back({kNone, kNone, kNone});
  }
  line_.Add(a, ab, ia, b, ib);
  line_.Add(b, bc, ib, c, ic);
  line_.Add(c, ca, ic, a, ia);
  edgeEnd_.push_back(static_cast<std::uint32_t>(line_.segments_.size()));
}

void CollisionMesh::BuildIndex() const {
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  // One grid serves faces and edges: each face's box also holds the edges that face brought.
  float* boxes = grid_.StartBuild(faces_.size());
  std::uint32_t edge = 0;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    BoxBuilder box;
    IncludeFace(faces_[i], box);
    for (; edge < edgeEnd_[i]; ++edge) box.IncludeSegment(line_.segments_[edge]);
    box.Write(boxes + 6 * i);
  }
  grid_.Build();
}

bool CollisionMesh::SpherePass(CShapeInfo& probe, Vector3& centre, const Matrix& world, const Matrix& normalMatrix,
                               bool points) const {
  const bool indexed = search_ == CollisionSearch::Indexed;
  if (indexed) BuildIndex();
  bool pushed = false;
  const float radius = probe.radius;
  auto gather = [this](const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) {
    return grid_.GatherBox(lo, hi, out);
  };
  auto mayMeet = [this](std::uint32_t i, const float lo[3], const float hi[3]) { return grid_.MayMeet(i, lo, hi); };
  VisitAroundCentre(indexed, gather, mayMeet, faces_.size(), candidates_, centre, radius, [&](std::uint32_t i) {
    const CFace& f = faces_[i];
    if (!PushFromFace(f, centre, radius)) return false;
    probe.hit = true;
    pushed = true;
    probe.contactNormals.push_back(WorldNormal(f.n, normalMatrix));
    if (points) probe.contactPoints.push_back(Vec3TransformCoord(centre, world));
    return true;
  });
  if (!indexed) {
    if (line_.EdgeQuery(probe, centre)) pushed = true;
    return pushed;
  }
  // The edges of the faces the grid gathers, in order: edge indices rise with face indices.
  // A face's box holds the edges it brought, so only faces whose box meets the gathering box
  // bring candidates (the box's slack is far above the rounding to float).
  auto gatherEdges = [this](const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) {
    out.clear();
    if (!grid_.GatherBox(lo, hi, faceScratch_)) return false;
    const float flo[3] = {static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(lo[2])};
    const float fhi[3] = {static_cast<float>(hi[0]), static_cast<float>(hi[1]), static_cast<float>(hi[2])};
    for (std::uint32_t f : faceScratch_) {
      if (!grid_.MayMeet(f, flo, fhi)) continue;
      for (std::uint32_t e = f == 0 ? 0 : edgeEnd_[f - 1]; e < edgeEnd_[f]; ++e) out.push_back(e);
    }
    return true;
  };
  auto anyEdge = [](std::uint32_t, const float*, const float*) { return true; };
  const std::vector<CollisionLine::CSegment>& segments = line_.segments_;
  VisitAroundCentre(true, gatherEdges, anyEdge, segments.size(), edgeCandidates_, centre, radius, [&](std::uint32_t i) {
    if (!PushFromEdge(segments[i], centre, radius)) return false;
    probe.hit = true;
    pushed = true;
    return true;
  });
  return pushed;
}

bool CollisionMesh::SphereQuery(CShapeInfo& probe) const {
  Vector3 position = probe.position;
  Matrix inverse;
  // A mesh squashed to nothing (a zero scale) has no space to bring the probe into.
  if (!MatrixInverse(probe.matrix, &inverse)) return false;
  const Matrix world = probe.matrix;
  Vector3 centre = Vec3TransformCoord(position, inverse);
  if (!SpherePass(probe, centre, world, MatrixTranspose(inverse), true)) return false;
  probe.position = Vec3TransformCoord(centre, world);
  return true;
}

bool CollisionMesh::SphereQueryAt(CShapeInfo& probe, Vector3& position) const {
  Matrix inverse;
  if (!MatrixInverse(probe.matrix, &inverse)) return false;
  const Matrix world = probe.matrix;
  Vector3 centre = Vec3TransformCoord(position, inverse);
  if (!SpherePass(probe, centre, world, MatrixTranspose(inverse), false)) return false;
  position = Vec3TransformCoord(centre, world);
  return true;
}

bool CollisionMesh::CapsuleQuery(CShapeInfo& probe) const {
  bool hit = false;
  Vector3 p = probe.position;
  if (SphereQueryAt(probe, p)) {
    probe.position = p;
    hit = true;
  }
  p = probe.position + probe.axis;
  if (SphereQueryAt(probe, p)) {
    probe.position = p - probe.axis;
    hit = true;
  }
  return hit;
}

bool CollisionMesh::SegmentQuery(CShapeInfo& probe) const {
  Matrix inverse;
  if (!MatrixInverse(probe.matrix, &inverse)) return false;
  const Vector3 s = Vec3TransformCoord(probe.position, inverse);
  const Vector3 d0 = Vec3TransformNormal(probe.axis, inverse);
  // The scan: every face in order against the segment as cut so far. The hit normal is that of
  // the face that made the nearest cut: a face crossed within rounding of the cut point but not
  // nearer (a ramp meeting a bridge's deck where the ray lands) is no ground for the caller.
  Vector3 d = d0;
  bool hit = false;
  std::int64_t nearest = -1;
  int cuts = 0;
  auto test = [&](std::uint32_t i) {
    const CFace& f = faces_[i];
    Vector3 p;
    if (!CrossesFace(f, s, d, p)) return;
    const Vector3 cut = p - s;
    if (Vec3Length(cut) < Vec3Length(d)) {
      d = cut;
      hit = true;
      nearest = i;
      ++cuts;
    }
  };
  bool scanned = false;
  if (search_ == CollisionSearch::Indexed) {
    BuildIndex();
    double start[3], vector[3];
    ToDouble(s, start);
    ToDouble(d0, vector);
    // Each cut rounds the end of the segment a little off the original line (a few units in the
    // last place of the coordinates), so the faces gathered along that line within a thickness
    // serve for a number of cuts; a query that cuts more often is gathered again, thicker.
    const double scale = MaxAbs(s) + MaxAbs(d0);
    for (int budget : {3, 30, 300}) {
      const double thickness = kRayRoundingPerCut * (budget + 1) * scale + 1e-30;
      if (!grid_.GatherSegment(start, vector, thickness, candidates_)) break;
      d = d0;
      hit = false;
      nearest = -1;
      cuts = 0;
      // The candidates lie all over the face list: start loading a few ahead of the one tested.
      constexpr std::size_t kAhead = 8;
      const std::size_t count = candidates_.size();
      for (std::size_t k = 0; k < count && k < kAhead; ++k) __builtin_prefetch(&faces_[candidates_[k]]);
      for (std::size_t k = 0; k < count; ++k) {
        if (k + kAhead < count) __builtin_prefetch(&faces_[candidates_[k + kAhead]]);
        test(candidates_[k]);
      }
      if (cuts <= budget) {
        scanned = true;
        break;
      }
    }
  }
  if (!scanned) {
    d = d0;
    hit = false;
    nearest = -1;
    for (std::uint32_t i = 0; i < faces_.size(); ++i) test(i);
  }
  if (!hit) return false;
  probe.hitNormal = WorldNormal(faces_[static_cast<std::size_t>(nearest)].n, MatrixTranspose(inverse));
  probe.axis = Vec3TransformNormal(d, probe.matrix);
  return true;
}
