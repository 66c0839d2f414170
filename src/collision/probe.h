#pragma once
// Collision and physics: collider shapes and the collision probe, collision meshes of triangles
// and edges, dynamics, actions, round shadows and the collision shape table.
//
// Every collision question is a probe (CShapeInfo) offered to the colliders of the world's
// objects in turn: a sphere to push out of obstacles, a segment to cut at the nearest obstacle,
// or a capsule given by two points. A collider answers for its own owner only: it reports a hit
// and corrects the probe in place (moves the sphere, shortens the segment, records contact
// normals). Colliders never move their owner; whoever asked applies the correction.
//
// This subsystem owns colliders, their debug outlines, collision meshes (built once per model
// and read-only afterwards) and probes. It knows a collider's owner only through
// IColliderOwner, which the world objects implement; it may call render (geometry, effect,
// image table), data (reports, process exit) and the platform device interface. It never
// includes SDL or OpenGL headers and never moves an owner.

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
  // World normal of the last mesh triangle a segment crossed.
  Vector3 hitNormal{0, 1, 0};
  float radius = 1.0f;
  // Set by any collider that pushed a sphere or capsule.
  bool hit = false;
};
