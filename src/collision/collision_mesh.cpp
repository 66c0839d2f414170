#include "collision/collision_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using collision_detail::ItemBox;
using collision_detail::kRelativeMargin;
using collision_detail::SpatialGrid;

namespace {

constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

bool IsNaN(const Vector3& v) { return v.x != v.x || v.y != v.y || v.z != v.z; }
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Equal(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Bits that agree whenever the floats compare equal: -0 and +0 hash alike.
std::uint32_t KeyBits(float f) {
  if (f == 0.0f) return 0;
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

std::uint64_t Mix(std::uint64_t h, const Vector3& v) {
  for (float f : {v.x, v.y, v.z}) {
    h ^= KeyBits(f);
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return h;
}

double MaxAbs(const Vector3& v) {
  return std::max({std::fabs(static_cast<double>(v.x)), std::fabs(static_cast<double>(v.y)),
                   std::fabs(static_cast<double>(v.z))});
}

void ToDouble(const Vector3& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Open addressing over indices into a vector the caller owns. Each slot holds the item's index
// and 32 bits of its hash, so most mismatches are told apart without reading the item.
using Slot = collision_detail::HashSlot;

std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash); }

template <class Matches>
bool Contains(const std::vector<Slot>& table, std::uint32_t tag, Matches matches) {
  if (table.empty()) return false;
  const std::size_t mask = table.size() - 1;
  for (std::size_t slot = tag & mask;; slot = (slot + 1) & mask) {
    const Slot& entry = table[slot];
    if (entry.index == kEmpty) return false;
    if (entry.tag == tag && matches(entry.index)) return true;
  }
}

void Place(std::vector<Slot>& table, Slot entry) {
  const std::size_t mask = table.size() - 1;
  std::size_t slot = entry.tag & mask;
  while (table[slot].index != kEmpty) slot = (slot + 1) & mask;
  table[slot] = entry;
}

// Keeps the table at most half full.
void InsertIndex(std::vector<Slot>& table, std::size_t& count, std::uint32_t index, std::uint32_t tag) {
  if ((count + 1) * 2 > table.size()) {
    std::vector<Slot> old;
    old.swap(table);
    table.assign(old.empty() ? 64 : old.size() * 2, Slot{kEmpty, 0});
    for (const Slot& entry : old) {
      if (entry.index != kEmpty) Place(table, entry);
    }
  }
  Place(table, {index, tag});
  ++count;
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

// Runs test(i) over items 0..count-1 in order, as a full scan would, but only over those the
// grid cannot rule out for a sphere of the given radius around the moving centre. test returns
// whether it moved the centre; once the centre has left the margin its candidates were
// gathered with, they are gathered again and the walk goes on after the current item.
template <class Test>
void VisitAroundCentre(bool indexed, const SpatialGrid& grid, std::size_t count, std::vector<std::uint32_t>& candidates,
                       const Vector3& centre, float radius, Test test) {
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
    return grid.GatherBox(lo, hi, candidates);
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
      return grid.MayMeet(i, lo, hi);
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

bool CollisionLine::Find(const Vector3& start, const Vector3& vector) const {
  if (IsNaN(start) || IsNaN(vector)) return false;
  if (search_ == CollisionSearch::Linear) {
    for (const CSegment& s : segments_) {
      if (Equal(s.start, start) && Equal(s.vector, vector)) return true;
    }
    return false;
  }
  return Contains(table_, Tag(Mix(Mix(0, start), vector)), [&](std::uint32_t i) {
    return Equal(segments_[i].start, start) && Equal(segments_[i].vector, vector);
  });
}

void CollisionLine::AddSegment(const Vector3& start, const Vector3& vector) {
  const Vector3 end = start + vector;
  const Vector3 back = -vector;
  if (search_ == CollisionSearch::Linear) {
    for (const CSegment& s : segments_) {
      if (Equal(s.start, start) && Equal(s.vector, vector)) return;
      if (Equal(s.start, end) && Equal(s.vector, back)) return;
    }
    segments_.push_back({start, vector});
    grid_.Clear();
    return;
  }
  if (Find(start, vector) || Find(end, back)) return;
  segments_.push_back({start, vector});
  grid_.Clear();
  if (!IsNaN(start) && !IsNaN(vector)) {
    InsertIndex(table_, tableCount_, static_cast<std::uint32_t>(segments_.size() - 1),
                Tag(Mix(Mix(0, start), vector)));
  }
}

void CollisionLine::BuildIndex() const {
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  std::vector<ItemBox> boxes;
  boxes.reserve(segments_.size());
  for (const CSegment& s : segments_) boxes.push_back(SegmentBox(s));
  grid_.Build(boxes);
}

bool CollisionLine::EdgeQuery(CShapeInfo& probe, Vector3& centre) const {
  const bool indexed = search_ == CollisionSearch::Indexed;
  if (indexed) BuildIndex();
  bool pushed = false;
  const float radius = probe.radius;
  VisitAroundCentre(indexed, grid_, segments_.size(), candidates_, centre, radius, [&](std::uint32_t i) {
    if (!PushFromEdge(segments_[i], centre, radius)) return false;
    probe.hit = true;
    pushed = true;
    return true;
  });
  return pushed;
}

// ---- CollisionMesh ----

bool CollisionMesh::Find(const Vector3& a, const Vector3& b, const Vector3& c) const {
  if (search_ == CollisionSearch::Linear) {
    for (const CFace& f : faces_) {
      if (Equal(f.a, a) && Equal(f.b, b) && Equal(f.c, c)) return true;
    }
    return false;
  }
  if (IsNaN(a) || IsNaN(b) || IsNaN(c)) return false;
  return Contains(table_, Tag(Mix(Mix(Mix(0, a), b), c)), [&](std::uint32_t i) {
    return Equal(faces_[i].a, a) && Equal(faces_[i].b, b) && Equal(faces_[i].c, c);
  });
}

void CollisionMesh::AddFace(const Vector3& a, const Vector3& b, const Vector3& c) {
  if (Find(a, b, c)) return;
  faces_.push_back({a, b, c, Vec3Normalize(Vec3Cross(b - a, c - b))});
  grid_.Clear();
  if (search_ == CollisionSearch::Indexed && !IsNaN(a) && !IsNaN(b) && !IsNaN(c)) {
    InsertIndex(table_, tableCount_, static_cast<std::uint32_t>(faces_.size() - 1), Tag(Mix(Mix(Mix(0, a), b), c)));
  }
  line_.AddSegment(a, b - a);
  line_.AddSegment(b, c - b);
  line_.AddSegment(c, a - c);
}

void CollisionMesh::BuildIndex() const {
  line_.BuildIndex();
  if (search_ != CollisionSearch::Indexed || grid_.Built()) return;
  std::vector<ItemBox> boxes;
  boxes.reserve(faces_.size());
  for (const CFace& f : faces_) boxes.push_back(FaceBox(f));
  grid_.Build(boxes);
}

bool CollisionMesh::SpherePass(CShapeInfo& probe, Vector3& centre, const Matrix& world, const Matrix& normalMatrix,
                               bool points) const {
  const bool indexed = search_ == CollisionSearch::Indexed;
  if (indexed) BuildIndex();
  bool pushed = false;
  const float radius = probe.radius;
  VisitAroundCentre(indexed, grid_, faces_.size(), candidates_, centre, radius, [&](std::uint32_t i) {
    const CFace& f = faces_[i];
    if (!PushFromFace(f, centre, radius)) return false;
    probe.hit = true;
    pushed = true;
    probe.contactNormals.push_back(WorldNormal(f.n, normalMatrix));
    if (points) probe.contactPoints.push_back(Vec3TransformCoord(centre, world));
    return true;
  });
  if (line_.EdgeQuery(probe, centre)) pushed = true;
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
  const Matrix normalMatrix = MatrixTranspose(inverse);
  const Vector3 s = Vec3TransformCoord(probe.position, inverse);
  Vector3 d = Vec3TransformNormal(probe.axis, inverse);
  bool hit = false;
  auto test = [&](std::uint32_t i) {
    const CFace& f = faces_[i];
    Vector3 p;
    if (!CrossesFace(f, s, d, p)) return;
    probe.hitNormal = WorldNormal(f.n, normalMatrix);
    const Vector3 cut = p - s;
    if (Vec3Length(cut) < Vec3Length(d)) {
      d = cut;
      hit = true;
    }
  };
  bool scanned = false;
  if (search_ == CollisionSearch::Indexed) {
    BuildIndex();
    double start[3], vector[3];
    ToDouble(s, start);
    ToDouble(d, vector);
    const double thickness = collision_detail::kQueryMargin * (MaxAbs(s) + MaxAbs(d)) + 1e-30;
    if (grid_.GatherSegment(start, vector, thickness, candidates_)) {
      for (std::uint32_t i : candidates_) test(i);
      scanned = true;
    }
  }
  if (!scanned) {
    for (std::uint32_t i = 0; i < faces_.size(); ++i) test(i);
  }
  if (hit) probe.axis = Vec3TransformNormal(d, probe.matrix);
  return hit;
}

void InstallCollisionMeshFactory() {
  SetCollisionMeshFactory([] { return std::unique_ptr<ICollisionMeshBuilder>(std::make_unique<CollisionMesh>()); });
}
