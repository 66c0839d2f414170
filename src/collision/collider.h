#pragma once
// Colliders: the collision answer of one world object, chosen by the collision shape word of its
// model record. A collider holds its owner (not owned) and the geometry copied at construction
// from the model record or the owner; probes carry all per-question state.
//
// Sphere, cylinder and capsule colliders ignore probes whose source is their own owner; box and
// mesh colliders hand every probe to the owner's collision mesh with the owner's world matrix.

#include <cstddef>
#include <memory>
#include <string>

#include "collision/probe.h"
#include "collision/outline_shape.h"

class CollisionMesh;

// The values of a model record that colliders read: "pos", "pos2" and "radius".
struct ColliderRecord {
  Vector3 pos;
  Vector3 pos2;
  float radius = 1.0f;
};
// How colliders find the record of a model id, given to the colliders that read one when they are
// made; tests give their own records.
class IColliderRecords {
 public:
  virtual ~IColliderRecords() = default;
  // False when the id has no record.
  virtual bool Find(const std::string& modelId, ColliderRecord& out) const = 0;
};

// The records of the model table (model/model_db.h), as the game reads them.
class CModelColliderRecords : public IColliderRecords {
 public:
  bool Find(const std::string& modelId, ColliderRecord& out) const override;
};

// Where a collider can answer, for an index that offers probes only to colliders that may
// answer them: outside the box (grown by the probe's radius times gain, per axis) the collider's
// probes report no hit and change nothing of the probe, except the matrix that box and mesh
// colliders write before every query (the two flags say for which probes). The box holds the
// exact tests' reach up to rounding below 1e-5 times the largest coordinate involved (the box's
// or the probe's); a collider whose rounding could not be bounded so (a matrix that is not
// affine, near singular or stretched more than 32 to 1) reaches everywhere. It describes the
// owner as it stands: a move or a new model needs a new reach.
struct ColliderReach {
  enum class Extent { Nowhere, Box, Everywhere };
  Extent extent = Extent::Nowhere;
  Vector3 lo, hi;  // world space, lo <= hi
  // A sphere or capsule probe of radius r reaches |r| * gain beyond the box: 1 where the tests
  // run in world space; the stretch of the world matrix where they run in the mesh's model space,
  // in which the probe keeps its radius.
  Vector3 gain{1, 1, 1};
  // An absolute allowance of the tests beyond rounding (the slab test's parallel tolerance).
  float slack = 0.0f;
  bool setsMatrixForBodies = false;    // sphere and capsule probes
  bool setsMatrixForSegments = false;  // segment probes
};

class ICollider {
 public:
  explicit ICollider(IColliderOwner* owner) : owner_(owner) {}
  ICollider(const ICollider&) = delete;
  ICollider& operator=(const ICollider&) = delete;
  virtual ~ICollider() = default;

  virtual void Update() {}
  virtual void DrawShape() {}
  virtual bool SphereProbe(CShapeInfo& probe) = 0;
  virtual bool SegmentProbe(CShapeInfo& probe) = 0;
  virtual bool CapsuleProbe(CShapeInfo& probe) = 0;
  // Nowhere unless a collider says otherwise.
  virtual ColliderReach Reach() const { return {}; }

  IColliderOwner* GetOwner() const { return owner_; }

 protected:
  // The probe comes from this collider's own object.
  bool IsOwnProbe(const CShapeInfo& probe) const { return probe.source == owner_; }

  IColliderOwner* owner_;
};

// "sphere": a sphere at the owner's position plus the record's "pos" (not rotated).
class SphereCollider : public ICollider {
 public:
  // A model id missing from the table ends the process (exit code 1).
  SphereCollider(IColliderOwner* owner, const IColliderRecords& records);
  void DrawShape() override;
  bool SphereProbe(CShapeInfo& probe) override;
  bool SegmentProbe(CShapeInfo& probe) override;
  bool CapsuleProbe(CShapeInfo& probe) override { return SphereProbe(probe); }
  ColliderReach Reach() const override;

  const SphereShape& Shape() const { return shape_; }

 private:
  Vector3 Centre() const;

  Vector3 offset_;
  float radius_ = 1.0f;
  SphereShape shape_;
};

// The model-space box of a collision mesh's corners, remembered for the mesh it was taken of.
class CMeshBox {
 public:
  // False for a mesh without faces; finite false when a corner is not finite.
  bool Of(const CollisionMesh& mesh, Vector3& lo, Vector3& hi, bool& finite);

 private:
  const CollisionMesh* mesh_ = nullptr;
  std::size_t faces_ = 0;
  std::size_t edges_ = 0;
  bool any_ = false;
  bool finite_ = true;
  Vector3 lo_, hi_;
};

// "box": the owner's bounds; rays are tested against the box, spheres and capsules against the
// owner's collision mesh.
class CBoxCollider : public ICollider {
 public:
  explicit CBoxCollider(IColliderOwner* owner);
  // Wireframe fill for the outline, solid fill again afterwards.
  void DrawShape() override;
  bool SphereProbe(CShapeInfo& probe) override;
  bool SegmentProbe(CShapeInfo& probe) override;
  bool CapsuleProbe(CShapeInfo& probe) override;
  ColliderReach Reach() const override;

  const BoxShape_PD& Shape() const { return shape_; }

 private:
  Vector3 minimum_;
  Vector3 maximum_;
  BoxShape_PD shape_;
  mutable CMeshBox meshBox_;
};

// "cylinder": the axis from "pos" to "pos2" through the world matrix; no end caps.
class CylinderCollider : public ICollider {
 public:
  // A model id missing from the table ends the process (exit code 1).
  CylinderCollider(IColliderOwner* owner, const IColliderRecords& records);
  void DrawShape() override;
  bool SphereProbe(CShapeInfo& probe) override;
  bool SegmentProbe(CShapeInfo& probe) override;
  bool CapsuleProbe(CShapeInfo& probe) override { return SphereProbe(probe); }
  ColliderReach Reach() const override;

  const CylinderShape& Shape() const { return shape_; }

 private:
  Vector3 a_;
  Vector3 b_;
  float radius_ = 1.0f;
  CylinderShape shape_;
};

// "capsule": spheres and capsules meet a sphere at the owner's position plus "pos"; rays meet
// the axis "pos" to "pos2" through the rotation matrix, or its end spheres.
class CapsuleCollider : public ICollider {
 public:
  // A model id missing from the table: box "pModelがNULLです", then exit code 1.
  CapsuleCollider(IColliderOwner* owner, const IColliderRecords& records);
  void DrawShape() override;
  bool SphereProbe(CShapeInfo& probe) override;
  bool SegmentProbe(CShapeInfo& probe) override;
  bool CapsuleProbe(CShapeInfo& probe) override { return SphereProbe(probe); }
  ColliderReach Reach() const override;

  const CapsuleShape& Shape() const { return shape_; }

 private:
  Vector3 a_;
  Vector3 b_;
  float radius_ = 1.0f;
  CapsuleShape shape_;
};

// "mesh": every probe goes to the owner's collision mesh.
class CMeshCollider : public ICollider {
 public:
  explicit CMeshCollider(IColliderOwner* owner) : ICollider(owner) {}
  bool SphereProbe(CShapeInfo& probe) override;
  bool SegmentProbe(CShapeInfo& probe) override;
  bool CapsuleProbe(CShapeInfo& probe) override;
  ColliderReach Reach() const override;

 private:
  mutable CMeshBox meshBox_;
};

// Any other word: collides with nothing.
class CEmptyCollider : public ICollider {
 public:
  explicit CEmptyCollider(IColliderOwner* owner) : ICollider(owner) {}
  bool SphereProbe(CShapeInfo&) override { return false; }
  bool SegmentProbe(CShapeInfo&) override { return false; }
  bool CapsuleProbe(CShapeInfo&) override { return false; }
};

// The collider for a collision shape word ("sphere", "box", "cylinder", "capsule", "mesh";
// exact, case-sensitive); the empty collider for any other.
std::unique_ptr<ICollider> CreateCollider(IColliderOwner* owner, const std::string& word,
                                          const IColliderRecords& records);

// The primitive tests. Every comparison is strict as written.

// |b - a| < ra + rb: b is moved to a + unit(b - a) * (ra + rb).
bool SpherePushOut(const Vector3& a, float ra, Vector3& b, float rb);
// The sphere (c, rb) nearer than ra + rb to the axis from s to e, with its foot point strictly
// between the ends: c is moved out to ra + rb from the axis. Nothing beyond the ends.
bool SpherePushFromAxis(const Vector3& s, const Vector3& e, float ra, Vector3& c, float rb);
// The point c within r of the ray's line, with its foot point *q strictly inside the ray.
bool PointNearRay(const Vector3& start, const Vector3& vector, const Vector3& c, float r, Vector3* q);
// |v| < |probe.axis|: the axis becomes v (a nearer hit).
bool Shorten(CShapeInfo& probe, const Vector3& v);
