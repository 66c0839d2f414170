#pragma once
// The collision probe (CShapeInfo) and what a collider needs of its owner (IColliderOwner).
// How probes and colliders meet is in collision/collision.h.

#include <string>
#include <vector>

#include "core/math.h"

class CollisionMesh;

// What a collider needs of the world object it belongs to. All positions are world space;
// bounds are the model's bounding box in model space.
class IColliderOwner {
 public:
  virtual ~IColliderOwner() = default;
  // The position alone, without rotation.
  virtual Vector3 GetPosition() const = 0;
  virtual Matrix GetWorldMatrix() const = 0;
  // The world matrix with its scale split off (rows 0..2 unit length, position kept).
  virtual Matrix GetRotationMatrix() const = 0;
  virtual Vector3 GetBoundsMin() const = 0;
  virtual Vector3 GetBoundsMax() const = 0;
  virtual const std::string& GetModelId() const = 0;
  // The model's collision mesh; null when the model has none.
  virtual const CollisionMesh* GetCollisionMesh() const = 0;
};

// The collision probe. Built on the stack by whoever asks, reset, filled, offered to colliders,
// read and discarded.
class CShapeInfo {
 public:
  CShapeInfo() { Reset(); }
  virtual ~CShapeInfo() = default;

  // Lists empty, no source, identity matrix, position (0,0,0), axis (0,1,0), hit normal
  // (0,1,0), radius 1, hit flag clear.
  void Reset();

  // Objects whose colliders reported a hit (filled by the world's probe loops).
  std::vector<IColliderOwner*> hitObjects;
  // World-space normals and sphere centres appended by mesh queries.
  std::vector<Vector3> contactNormals;
  std::vector<Vector3> contactPoints;
  // The object that asked; its own sphere, cylinder and capsule colliders ignore the probe.
  IColliderOwner* source = nullptr;
  // The world matrix of the mesh being asked (set by box and mesh colliders).
  Matrix matrix;
  // Sphere centre, segment start or capsule first point (world space).
  Vector3 position;
  // Segment vector (end - start) or capsule vector (second point - first point).
  Vector3 axis{0, 1, 0};
  // World normal of the mesh face that made a segment's nearest cut so far; sphere, capsule,
  // cylinder and box colliders cut without touching it.
  Vector3 hitNormal{0, 1, 0};
  float radius = 1.0f;
  // Set by any collider that pushed a sphere or capsule.
  bool hit = false;
};
