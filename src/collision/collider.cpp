/*
 * Implements the collision shapes an owner can carry and the tests a probe runs against them. A
 * probe is both input and result: the sphere tests push its position out of the shape, and the
 * segment tests cut its axis back to the hit, so walking one probe past several colliders leaves
 * the nearest cut. Sphere, cylinder and capsule take their size from the owner's model record when
 * they are built, while box and mesh pass work on to the owner's CollisionMesh. CreateCollider
 * picks the class from a word.
 */
#include "collision/collider.h"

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
  // A null owner and an unknown model id end the same way. No return follows ExitProcess, so the
  // function relies on that call not coming back.
  ColliderRecord record;
  if (owner != nullptr && records.Find(owner->GetModelId(), record)) return record;
  if (capsule) ShowInfo(Utf8ToSjis("pModelがNULLです"), "CapsuleCollider::CapsuleCollider");
  ExitProcess(1);
}

}  // namespace

// out is written only when the model is found; on false it keeps its old content.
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
  // Sphere a stays put and b moves along the line between the centres until the two just touch.
  // With a at the origin, ra = 1, b at (1.5, 0, 0) and rb = 1, the distance 1.5 is below 2 and b
  // moves to (2, 0, 0). Spheres that only touch do not count as a hit.
  const Vector3 d = b - a;
  if (!(Vec3Length(d) < ra + rb)) return false;
  b = a + Vec3Normalize(d) * (ra + rb);
  return true;
}

// q is the foot of c on the axis line and p the offset from it. For an axis from (0, 0, 0) to (0,
// 4, 0), ra = 1, c = (1, 2, 0) and rb = 0.5, t is 2, q is (0, 2, 0) and p has length 1, below 1.5,
// so c moves to (1.5, 2, 0).
bool SpherePushFromAxis(const Vector3& s, const Vector3& e, float ra, Vector3& c, float rb) {
  const Vector3 u = Vec3Normalize(e - s);
  const float t = Vec3Dot(c - s, u);
  const Vector3 q = s + u * t;
  const Vector3 p = (c - s) - u * t;
  if (!(Vec3Length(p) < ra + rb)) return false;
  // The vectors from the two ends to q point in opposite directions only when q lies strictly
  // between them; in the example above the product is -4. At an end it is 0, which is no hit.
  if (!(Vec3Dot(q - e, q - s) < 0.0f)) return false;
  c = q + Vec3Normalize(p) * (ra + rb);
  return true;
}

// vector gives both direction and reach. The point returned is the foot of the perpendicular from
// c, not where the ray enters the sphere: a ray from the origin along (10, 0, 0) with c = (4, 1,
// 0) and r = 2 gives (4, 0, 0).
bool PointNearRay(const Vector3& start, const Vector3& vector, const Vector3& c, float r, Vector3* q) {
  const Vector3 u = Vec3Normalize(vector);
  const Vector3 foot = start + u * Vec3Dot(c - start, u);
  if (!(Vec3Length(c - foot) < r)) return false;
  if (!(Vec3Dot(foot - (start + vector), foot - start) < 0.0f)) return false;
  if (q) *q = foot;
  return true;
}

// v is an offset from the probe's position. Only a strictly shorter one replaces the axis: after a
// cut to length 4, a hit at 6 is refused, and so is a second one at 4.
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
  // shape_ has no size yet in the initialiser list, so it starts with radius 1 and is replaced
  // once the record is read.
  const ColliderRecord record = RecordOrExit(owner, records, false);
  offset_ = record.pos;
  radius_ = record.radius;
  shape_ = SphereShape(offset_, radius_);
}

// Read from the owner at each call, so a moving owner needs no update here.
Vector3 SphereCollider::Centre() const { return owner_->GetPosition() + offset_; }

void SphereCollider::DrawShape() { shape_.Draw(owner_->GetRotationMatrix()); }

bool SphereCollider::SphereProbe(CShapeInfo& probe) {
  // Without this test an owner probing its surroundings would collide with its own shape.
  if (IsOwnProbe(probe)) return false;
  if (!SpherePushOut(Centre(), radius_, probe.position, probe.radius)) return false;
  // Set on a hit but not cleared on a miss, so a hit on an earlier collider in the same walk
  // survives.
  probe.hit = true;
  return true;
}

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

// The fill mode stays on the device until it is changed, so it is set back to solid; otherwise
// later drawing would come out as wireframe too.
void CBoxCollider::DrawShape() {
  IGraphicsDevice* device = ShaderMgr::Get().Device();
  if (device == nullptr) return;
  device->SetRenderState(RenderState::FillMode, d3d::FillWireframe);
  shape_.Draw(owner_->GetWorldMatrix());
  device->SetRenderState(RenderState::FillMode, d3d::FillSolid);
}

// Tested against the owner's mesh, not the box. The query gets the world matrix through the probe,
// so it must be stored first. No mesh means no hit.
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

// Unlike the other two probes, this one uses the box, with the bounds read when the collider was
// built and the owner's current world matrix.
bool CBoxCollider::SegmentProbe(CShapeInfo& probe) {
  float t = 0;
  Vector3 point;
  if (!RayHitsBox(probe.position, probe.axis, minimum_, maximum_, owner_->GetWorldMatrix(), &t, &point)) return false;
  // Refuses a hit at the start of the segment or behind it; one beyond the end is refused by
  // Shorten.
  if (!(t > 0.0f)) return false;
  return Shorten(probe, point - probe.position);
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
  // The end points are stored in model space and moved to world space at each call, so they follow
  // the owner.
  const Matrix world = owner_->GetWorldMatrix();
  const Vector3 a = Vec3TransformCoord(a_, world);
  const Vector3 b = Vec3TransformCoord(b_, world);
  if (!SpherePushFromAxis(a, b, radius_, probe.position, probe.radius)) return false;
  probe.hit = true;
  return true;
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
  // The true asks for a message before the exit when the record is missing; the sphere and the
  // cylinder pass false.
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

bool CapsuleCollider::SegmentProbe(CShapeInfo& probe) {
  if (IsOwnProbe(probe)) return false;
  const Matrix rotation = owner_->GetRotationMatrix();
  const Vector3 a = Vec3TransformCoord(a_, rotation);
  const Vector3 b = Vec3TransformCoord(b_, rotation);
  Vector3 p;
  if (RayNearAxis(probe.position, probe.axis, a, b, radius_, &p) && Shorten(probe, p - probe.position)) return true;
  bool shortened = false;
  // Both ends are tried without stopping at the first success, because the second may be nearer:
  // cuts to 6 and then to 4 leave 4.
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

// Asks the mesh itself, where the box collider tests only its bounds for a segment.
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

// The word must match exactly, including case. Any other word, an empty one too, gives a
// CEmptyCollider, so the caller always gets an object. Box and mesh take no records and so cannot
// end the program over a missing one.
std::unique_ptr<ICollider> CreateCollider(IColliderOwner* owner, const std::string& word,
                                          const IColliderRecords& records) {
  if (word == "sphere") return std::make_unique<SphereCollider>(owner, records);
  if (word == "box") return std::make_unique<CBoxCollider>(owner);
  if (word == "cylinder") return std::make_unique<CylinderCollider>(owner, records);
  if (word == "capsule") return std::make_unique<CapsuleCollider>(owner, records);
  if (word == "mesh") return std::make_unique<CMeshCollider>(owner);
  return std::make_unique<CEmptyCollider>(owner);
}
