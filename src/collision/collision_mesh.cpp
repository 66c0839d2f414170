#include "collision/collision_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using collision_detail::ItemBox;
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

// The vector arithmetic of render/math, inline for the inner loops: the same formulas in the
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

ItemBox FaceBox(const CFace& f) {
  ItemBox box;
  if (!HasSurface(f)) {
    box.kind = ItemBox::Never;
    return box;
  }
  if (!IsFinite(f.a) || !IsFinite(f.b) || !IsFinite(f.c)) {
    box.kind = ItemBox::Always;
    return box;
  }
  // A sliver's normal is too uncertain to bound where its tests can succeed.
  const Vector3 e1 = f.b - f.a, e2 = f.c - f.b;
  const Vector3 cross = Vec3Cross(e1, e2);
  const double crossSq = static_cast<double>(cross.x) * cross.x + static_cast<double>(cross.y) * cross.y +
                         static_cast<double>(cross.z) * cross.z;
  const double e1Sq = static_cast<double>(e1.x) * e1.x + static_cast<double>(e1.y) * e1.y + static_cast<double>(e1.z) * e1.z;
  const double e2Sq = static_cast<double>(e2.x) * e2.x + static_cast<double>(e2.y) * e2.y + static_cast<double>(e2.z) * e2.z;
  if (!(crossSq >= 1e-4 * e1Sq * e2Sq) || !std::isfinite(crossSq)) {
    box.kind = ItemBox::Always;
    return box;
  }
  double lo[3], hi[3], p[3];
  ToDouble(f.a, lo);
  ToDouble(f.a, hi);
  for (const Vector3* corner : {&f.b, &f.c}) {
    ToDouble(*corner, p);
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  double extent = 0;
  for (int a = 0; a < 3; ++a) extent = std::max(extent, hi[a] - lo[a]);
  const double margin = kRelativeMargin * (std::max({MaxAbs(f.a), MaxAbs(f.b), MaxAbs(f.c)}) + extent) + 1e-30;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = lo[a] - margin;
    box.hi[a] = hi[a] + margin;
  }
  return box;
}

ItemBox SegmentBox(const CSegment& segment) {
  ItemBox box;
  const Vector3 end = segment.start + segment.vector;
  if (!IsFinite(segment.start) || !IsFinite(segment.vector) || !IsFinite(end)) {
    box.kind = ItemBox::Always;
    return box;
  }
  double s[3], e[3];
  ToDouble(segment.start, s);
  ToDouble(end, e);
  const double margin = kRelativeMargin * (MaxAbs(segment.start) + MaxAbs(end) + MaxAbs(segment.vector)) + 1e-30;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = std::min(s[a], e[a]) - margin;
    box.hi[a] = std::max(s[a], e[a]) + margin;
  }
  return box;
}

ItemBox Union(const ItemBox& a, const ItemBox& b) {
  if (a.kind == ItemBox::Always || b.kind == ItemBox::Always) {
    ItemBox always;
    always.kind = ItemBox::Always;
    return always;
  }
  if (a.kind == ItemBox::Never) return b;
  if (b.kind == ItemBox::Never) return a;
  ItemBox both;
  for (int i = 0; i < 3; ++i) {
    both.lo[i] = std::min(a.lo[i], b.lo[i]);
    both.hi[i] = std::max(a.hi[i], b.hi[i]);
  }
  return both;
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
    float lo[3], hi[3];
    auto near = [&](std::uint32_t i) {
      const float reach = radius + static_cast<float>(kRelativeMargin * (MaxAbs(centre) + radius)) + 1e-30f;
      lo[0] = centre.x - reach, lo[1] = centre.y - reach, lo[2] = centre.z - reach;
      hi[0] = centre.x + reach, hi[1] = centre.y + reach, hi[2] = centre.z + reach;
      return mayMeet(i, lo, hi);
    };
    while (gathered && k < candidates.size()) {
      const std::uint32_t i = candidates[k++];
      if (!near(i) || !test(i)) continue;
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

void CollisionLine::Prepare(const Vector3& start, const Vector3& vector, Pending& pending) const {
  pending.end = start + vector;
  pending.back = -vector;
  const Vector3& e = pending.end;
  const Vector3& b = pending.back;
  pending.hasSame = collision_detail::ExactKeyIndex::Hash({start.x, start.y, start.z, vector.x, vector.y, vector.z},
                                                          pending.same);
  pending.hasReverse = collision_detail::ExactKeyIndex::Hash({e.x, e.y, e.z, b.x, b.y, b.z}, pending.reverse);
  if (pending.hasSame) keys_.Prefetch(pending.same);
  if (pending.hasReverse) keys_.Prefetch(pending.reverse);
}

bool CollisionLine::Stored(std::uint32_t hash, const Vector3& start, const Vector3& vector) const {
  return keys_.Contains(hash, [&](std::uint32_t i) {
    return Equal(segments_[i].start, start) && Equal(segments_[i].vector, vector);
  });
}

void CollisionLine::AddPending(const Vector3& start, const Vector3& vector, const Pending& pending) {
  if (pending.hasSame && Stored(pending.same, start, vector)) return;
  if (pending.hasReverse && Stored(pending.reverse, pending.end, pending.back)) return;
  segments_.push_back({start, vector});
  grid_.Clear();
  if (pending.hasSame) keys_.Insert(pending.same, static_cast<std::uint32_t>(segments_.size() - 1));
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
  Pending pending;
  Prepare(start, vector, pending);
  AddPending(start, vector, pending);
}

void CollisionLine::BuildIndex() const {
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  grid_.Build(segments_.size(), [this](std::uint32_t i) { return SegmentBox(segments_[i]); });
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
  // All seven searches start loading their slots before the first one waits for memory.
  std::uint32_t hash = 0;
  const bool keyed = collision_detail::ExactKeyIndex::Hash({a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z}, hash);
  if (keyed) keys_.Prefetch(hash);
  CollisionLine::Pending edges[3];
  line_.Prepare(a, ab, edges[0]);
  line_.Prepare(b, bc, edges[1]);
  line_.Prepare(c, ca, edges[2]);
  if (keyed && keys_.Contains(hash, [&](std::uint32_t i) {
        const CFace& f = faces_[i];
        return Equal(f.a, a) && Equal(f.b, b) && Equal(f.c, c);
      })) {
    return;
  }
  faces_.push_back({a, b, c, Vec3Normalize(Vec3Cross(ab, bc))});
  grid_.Clear();
  if (keyed) keys_.Insert(hash, static_cast<std::uint32_t>(faces_.size() - 1));
  line_.AddPending(a, ab, edges[0]);
  line_.AddPending(b, bc, edges[1]);
  line_.AddPending(c, ca, edges[2]);
  edgeEnd_.push_back(static_cast<std::uint32_t>(line_.segments_.size()));
}

void CollisionMesh::BuildIndex() const {
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  // One grid serves faces and edges: each face's box also holds the edges that face brought.
  grid_.Build(faces_.size(), [this](std::uint32_t i) {
    ItemBox box = FaceBox(faces_[i]);
    for (std::uint32_t e = i == 0 ? 0 : edgeEnd_[i - 1]; e < edgeEnd_[i]; ++e) {
      box = Union(box, SegmentBox(line_.segments_[e]));
    }
    return box;
  });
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
  auto gatherEdges = [this](const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) {
    out.clear();
    if (!grid_.GatherBox(lo, hi, faceScratch_)) return false;
    for (std::uint32_t f : faceScratch_) {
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
  // the last face crossed, cut or not.
  Vector3 d = d0;
  bool hit = false;
  std::int64_t crossed = -1;
  int cuts = 0;
  auto test = [&](std::uint32_t i) {
    const CFace& f = faces_[i];
    Vector3 p;
    if (!CrossesFace(f, s, d, p)) return;
    crossed = i;
    const Vector3 cut = p - s;
    if (Vec3Length(cut) < Vec3Length(d)) {
      d = cut;
      hit = true;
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
      crossed = -1;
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
    crossed = -1;
    for (std::uint32_t i = 0; i < faces_.size(); ++i) test(i);
  }
  if (crossed >= 0) probe.hitNormal = WorldNormal(faces_[static_cast<std::size_t>(crossed)].n, MatrixTranspose(inverse));
  if (hit) probe.axis = Vec3TransformNormal(d, probe.matrix);
  return hit;
}

void InstallCollisionMeshFactory() {
  SetCollisionMeshFactory([] { return std::unique_ptr<ICollisionMeshBuilder>(std::make_unique<CollisionMesh>()); });
}
