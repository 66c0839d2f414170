#include "collision/collider.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "collision/collision_mesh.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/sjis.h"
#include "model/model_db.h"
#include "core/geometry.h"
#include "render/shader.h"

namespace {

// The owner's model record; a missing one is fatal, with the capsule's box where it has one.
ColliderRecord RecordOrExit(const IColliderOwner* owner, const IColliderRecords& records, bool capsule) {
  ColliderRecord record;
  if (owner != nullptr && records.Find(owner->GetModelId(), record)) return record;
  if (capsule) ShowInfo(Utf8ToSjis("pModelがNULLです"), "CapsuleCollider::CapsuleCollider");
  ExitProcess(1);
}

// A box grown point by point.
struct PointBox {
  Vector3 lo, hi;
  bool any = false;
  void Add(const Vector3& p) {
    if (!any) {
      lo = hi = p;
      any = true;
      return;
    }
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // A NaN corner would slip past min and max: such a box is no box.
  bool Finite() const {
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
           std::isfinite(hi.y) && std::isfinite(hi.z);
  }
};

ColliderReach Everywhere(ColliderReach reach) {
  reach.extent = ColliderReach::Extent::Everywhere;
  return reach;
}

// Spheres of radius r around the points: the reach of the colliders that test in world space.
ColliderReach SpheresReach(std::initializer_list<Vector3> centres, float r) {
  PointBox box;
  for (const Vector3& c : centres) box.Add(c);
  const float grow = std::fabs(r);
  ColliderReach reach;
  reach.lo = box.lo - Vector3{grow, grow, grow};
  reach.hi = box.hi + Vector3{grow, grow, grow};
  reach.extent = box.Finite() && std::isfinite(grow) ? ColliderReach::Extent::Box : ColliderReach::Extent::Everywhere;
  return reach;
}

// Largest row sum of the absolute values of the upper 3x3.
float RowSumNorm(const Matrix& m) {
  float norm = 0.0f;
  for (int i = 0; i < 3; ++i) norm = std::max(norm, std::fabs(m.m[i][0]) + std::fabs(m.m[i][1]) + std::fabs(m.m[i][2]));
  return norm;
}

// Whether the tests that bring a probe into model space with the inverse of m round no worse
// than the reach promises: m affine, finite, invertible and stretched at most 32 to 1 (the
// condition of its upper 3x3). gain gets the stretch along each world axis.
bool TrustedModelSpace(const Matrix& m, Vector3& gain) {
  for (const auto& row : m.m) {
    for (float v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f) return false;
  Matrix inverse;
  if (!MatrixInverse(m, &inverse)) return false;
  const float condition = RowSumNorm(m) * RowSumNorm(inverse);
  if (!(condition <= 32.0f)) return false;
  float g[3];
  for (int j = 0; j < 3; ++j) g[j] = std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
  gain = {g[0], g[1], g[2]};
  return true;
}

// The world box of the model-space box [lo, hi] under the affine m.
void AddTransformedBox(const Vector3& lo, const Vector3& hi, const Matrix& m, PointBox& box) {
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    box.Add(Vec3TransformCoord(p, m));
  }
}

}  // namespace

bool CMeshBox::Of(const CollisionMesh& mesh, Vector3& lo, Vector3& hi, bool& finite) {
  const std::size_t faces = mesh.Faces().size();
  const std::size_t edges = mesh.Line().Segments().size();
  if (mesh_ != &mesh || faces_ != faces || edges_ != edges) {
    mesh_ = &mesh;
    faces_ = faces;
    edges_ = edges;
    PointBox box;
    for (const CollisionMesh::CFace& f : mesh.Faces()) {
      box.Add(f.a);
      box.Add(f.b);
      box.Add(f.c);
    }
    // Edge ends are computed (start + vector) and may round off the corners.
    for (const CollisionLine::CSegment& e : mesh.Line().Segments()) {
      box.Add(e.start);
      box.Add(e.start + e.vector);
    }
    any_ = box.any;
    finite_ = box.Finite();
    lo_ = box.lo;
    hi_ = box.hi;
  }
  lo = lo_;
  hi = hi_;
  finite = finite_;
  return any_;
}

bool CModelColliderRecords::Find(const std::string& modelId, ColliderRecord& out) const {
  const ModelDB* record = ModelDBCntr::Get().Find(modelId);
  if (record == nullptr) return false;
  out.pos = record->pos;
  out.pos2 = record->pos2;
  out.radius = record->radius;
  return true;
}

// ---- primitive tests ----

bool SpherePushOut(const Vector3& a, float ra, Vector3& b, float rb) {
  const Vector3 d = b - a;
  if (!(Vec3Length(d) < ra + rb)) return false;
  b = a + Vec3Normalize(d) * (ra + rb);
  return true;
}

bool SpherePushFromAxis(const Vector3& s, const Vector3& e, float ra, Vector3& c, float rb) {
  const Vector3 u = Vec3Normalize(e - s);
  const float t = Vec3Dot(c - s, u);
  const Vector3 q = s + u * t;
  const Vector3 p = (c - s) - u * t;
  if (!(Vec3Length(p) < ra + rb)) return false;
  if (!(Vec3Dot(q - e, q - s) < 0.0f)) return false;
  c = q + Vec3Normalize(p) * (ra + rb);
  return true;
}

bool PointNearRay(const Vector3& start, const Vector3& vector, const Vector3& c, float r, Vector3* q) {
  const Vector3 u = Vec3Normalize(vector);
  const Vector3 foot = start + u * Vec3Dot(c - start, u);
  if (!(Vec3Length(c - foot) < r)) return false;
  if (!(Vec3Dot(foot - (start + vector), foot - start) < 0.0f)) return false;
  if (q) *q = foot;
  return true;
}

bool Shorten(CShapeInfo& probe, const Vector3& v) {
  if (!(Vec3Length(v) < Vec3Length(probe.axis))) return false;
  probe.axis = v;
  // Shapes other than meshes have no face normal: a nearer cut by one leaves the ground flat,
  // even when a mesh earlier in the walk cut farther.
  probe.hitNormal = {0, 1, 0};
  return true;
}

// ---- sphere ----

SphereCollider::SphereCollider(IColliderOwner* owner, const IColliderRecords& records)
    : ICollider(owner), shape_({}, 1.0f) {
  const ColliderRecord record = RecordOrExit(owner, records, false);
  offset_ = record.pos;
  radius_ = record.radius;
  shape_ = SphereShape(offset_, radius_);
}

Vector3 SphereCollider::Centre() const { return owner_->GetPosition() + offset_; }

void SphereCollider::DrawShape() { shape_.Draw(owner_->GetRotationMatrix()); }

bool SphereCollider::SphereProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  if (!SpherePushOut(Centre(), radius_, probe.position, probe.radius)) return false;
  probe.hit = true;
  return true;
}

ColliderReach SphereCollider::Reach() const { return SpheresReach({Centre()}, radius_); }

bool SphereCollider::SegmentProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  Vector3 q;
  if (!PointNearRay(probe.position, probe.axis, Centre(), radius_, &q)) return false;
  return Shorten(probe, q - probe.position);
}

// ---- box ----

CBoxCollider::CBoxCollider(IColliderOwner* owner)
    : ICollider(owner),
      minimum_(owner->GetBoundsMin()),
      maximum_(owner->GetBoundsMax()),
      shape_(minimum_, maximum_) {}

void CBoxCollider::DrawShape() {
  IGraphicsDevice* device = ShaderMgr::Get().Device();
  if (device == nullptr) return;
  device->SetRenderState(RenderState::FillMode, d3d::FillWireframe);
  shape_.Draw(owner_->GetWorldMatrix());
  device->SetRenderState(RenderState::FillMode, d3d::FillSolid);
}

bool CBoxCollider::SphereProbe(CShapeInfo& probe) {
  probe.matrix = owner_->GetWorldMatrix();
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  return mesh != nullptr && mesh->SphereQuery(probe);
}

bool CBoxCollider::CapsuleProbe(CShapeInfo& probe) {
  probe.matrix = owner_->GetWorldMatrix();
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  return mesh != nullptr && mesh->CapsuleQuery(probe);
}

bool CBoxCollider::SegmentProbe(CShapeInfo& probe) {
  float t = 0;
  Vector3 point;
  if (!RayHitsBox(probe.position, probe.axis, minimum_, maximum_, owner_->GetWorldMatrix(), &t, &point)) return false;
  if (!(t > 0.0f)) return false;
  return Shorten(probe, point - probe.position);
}

ColliderReach CBoxCollider::Reach() const {
  ColliderReach reach;
  reach.setsMatrixForBodies = true;
  const Matrix world = owner_->GetWorldMatrix();
  if (!TrustedModelSpace(world, reach.gain)) return Everywhere(reach);
  PointBox box;
  // The slab test reads minimum and maximum in either order.
  const Vector3 lo{std::min(minimum_.x, maximum_.x), std::min(minimum_.y, maximum_.y), std::min(minimum_.z, maximum_.z)};
  const Vector3 hi{std::max(minimum_.x, maximum_.x), std::max(minimum_.y, maximum_.y), std::max(minimum_.z, maximum_.z)};
  AddTransformedBox(lo, hi, world, box);
  if (const CollisionMesh* mesh = owner_->GetCollisionMesh()) {
    Vector3 meshLo, meshHi;
    bool finite = true;
    if (meshBox_.Of(*mesh, meshLo, meshHi, finite)) {
      if (!finite) return Everywhere(reach);
      AddTransformedBox(meshLo, meshHi, world, box);
    }
  }
  if (!box.Finite()) return Everywhere(reach);
  // A ray nearly parallel to a face counts as inside that slab when it starts inside: its hit
  // point may lie this much (box space) beyond the face.
  constexpr float kParallelTolerance = 1.1920929e-07f;
  reach.slack = kParallelTolerance * std::max({reach.gain.x, reach.gain.y, reach.gain.z});
  reach.extent = ColliderReach::Extent::Box;
  reach.lo = box.lo;
  reach.hi = box.hi;
  return reach;
}

// ---- cylinder ----

CylinderCollider::CylinderCollider(IColliderOwner* owner, const IColliderRecords& records) : ICollider(owner), shape_({}, {0, 1, 0}, 1.0f) {
  const ColliderRecord record = RecordOrExit(owner, records, false);
  a_ = record.pos;
  b_ = record.pos2;
  radius_ = record.radius;
  shape_ = CylinderShape(a_, b_, radius_);
}

void CylinderCollider::DrawShape() { shape_.Draw(owner_->GetWorldMatrix()); }

bool CylinderCollider::SphereProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  const Matrix world = owner_->GetWorldMatrix();
  const Vector3 a = Vec3TransformCoord(a_, world);
  const Vector3 b = Vec3TransformCoord(b_, world);
  if (!SpherePushFromAxis(a, b, radius_, probe.position, probe.radius)) return false;
  probe.hit = true;
  return true;
}

ColliderReach CylinderCollider::Reach() const {
  const Matrix world = owner_->GetWorldMatrix();
  return SpheresReach({Vec3TransformCoord(a_, world), Vec3TransformCoord(b_, world)}, radius_);
}

bool CylinderCollider::SegmentProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  const Matrix world = owner_->GetWorldMatrix();
  Vector3 p;
  if (!RayNearAxis(probe.position, probe.axis, Vec3TransformCoord(a_, world), Vec3TransformCoord(b_, world), radius_,
                   &p)) {
    return false;
  }
  return Shorten(probe, p - probe.position);
}

// ---- capsule ----

CapsuleCollider::CapsuleCollider(IColliderOwner* owner, const IColliderRecords& records) : ICollider(owner), shape_({}, {0, 1, 0}, 1.0f) {
  const ColliderRecord record = RecordOrExit(owner, records, true);
  a_ = record.pos;
  b_ = record.pos2;
  radius_ = record.radius;
  shape_ = CapsuleShape(a_, b_, radius_);
}

void CapsuleCollider::DrawShape() { shape_.Draw(owner_->GetRotationMatrix()); }

bool CapsuleCollider::SphereProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  if (!SpherePushOut(owner_->GetPosition() + a_, radius_, probe.position, probe.radius)) return false;
  probe.hit = true;
  return true;
}

ColliderReach CapsuleCollider::Reach() const {
  // Spheres meet the first end unturned; rays meet the turned axis.
  const Matrix rotation = owner_->GetRotationMatrix();
  return SpheresReach({owner_->GetPosition() + a_, Vec3TransformCoord(a_, rotation), Vec3TransformCoord(b_, rotation)},
                      radius_);
}

bool CapsuleCollider::SegmentProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  const Matrix rotation = owner_->GetRotationMatrix();
  const Vector3 a = Vec3TransformCoord(a_, rotation);
  const Vector3 b = Vec3TransformCoord(b_, rotation);
  Vector3 p;
  if (RayNearAxis(probe.position, probe.axis, a, b, radius_, &p) && Shorten(probe, p - probe.position)) return true;
  bool shortened = false;
  for (const Vector3& end : {a, b}) {
    if (PointNearRay(probe.position, probe.axis, end, radius_, &p) && Shorten(probe, p - probe.position)) {
      shortened = true;
    }
  }
  return shortened;
}

// ---- mesh ----

bool CMeshCollider::SphereProbe(CShapeInfo& probe) {
  probe.matrix = owner_->GetWorldMatrix();
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  return mesh != nullptr && mesh->SphereQuery(probe);
}

bool CMeshCollider::SegmentProbe(CShapeInfo& probe) {
  probe.matrix = owner_->GetWorldMatrix();
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  return mesh != nullptr && mesh->SegmentQuery(probe);
}

bool CMeshCollider::CapsuleProbe(CShapeInfo& probe) {
  probe.matrix = owner_->GetWorldMatrix();
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  return mesh != nullptr && mesh->CapsuleQuery(probe);
}

ColliderReach CMeshCollider::Reach() const {
  ColliderReach reach;
  reach.setsMatrixForBodies = true;
  reach.setsMatrixForSegments = true;
  const CollisionMesh* mesh = owner_->GetCollisionMesh();
  Vector3 lo, hi;
  bool finite = true;
  if (mesh == nullptr || !meshBox_.Of(*mesh, lo, hi, finite)) return reach;
  const Matrix world = owner_->GetWorldMatrix();
  if (!finite || !TrustedModelSpace(world, reach.gain)) return Everywhere(reach);
  PointBox box;
  AddTransformedBox(lo, hi, world, box);
  if (!box.Finite()) return Everywhere(reach);
  reach.extent = ColliderReach::Extent::Box;
  reach.lo = box.lo;
  reach.hi = box.hi;
  return reach;
}

std::unique_ptr<ICollider> CreateCollider(IColliderOwner* owner, const std::string& word,
                                          const IColliderRecords& records) {
  if (word == "sphere") return std::make_unique<SphereCollider>(owner, records);
  if (word == "box") return std::make_unique<CBoxCollider>(owner);
  if (word == "cylinder") return std::make_unique<CylinderCollider>(owner, records);
  if (word == "capsule") return std::make_unique<CapsuleCollider>(owner, records);
  if (word == "mesh") return std::make_unique<CMeshCollider>(owner);
  return std::make_unique<CEmptyCollider>(owner);
}
