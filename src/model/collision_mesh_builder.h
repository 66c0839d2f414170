#pragma once
// What the model loader needs of a collision mesh: an empty mesh to add triangles to.
//
// The collision subsystem's mesh implements ICollisionMeshBuilder, and its factory is given to the
// model table's load by the program's start-up; without one (tests) models build a CTriangleList,
// which only keeps the triangles.

#include <memory>
#include <vector>

#include "core/math.h"

class ICollisionMeshBuilder {
 public:
  virtual ~ICollisionMeshBuilder() = default;
  // One triangle in the order given (the mesh's front-face convention is the caller's).
  virtual void AddFace(const Vector3& a, const Vector3& b, const Vector3& c) = 0;
  // Room for this many faces in all: a hint that spares the copies of growing arrays.
  virtual void Reserve(std::size_t faces) { (void)faces; }
};

class CTriangleList : public ICollisionMeshBuilder {
 public:
  struct Face {
    Vector3 a, b, c;
  };
  void AddFace(const Vector3& a, const Vector3& b, const Vector3& c) override { faces.push_back({a, b, c}); }
  void Reserve(std::size_t count) override { faces.reserve(count); }
  std::vector<Face> faces;
};

class ICollisionMeshFactory {
 public:
  virtual ~ICollisionMeshFactory() = default;
  virtual std::unique_ptr<ICollisionMeshBuilder> NewMesh() const = 0;
};

// An empty mesh from the factory; a CTriangleList without one (or when it makes none).
std::unique_ptr<ICollisionMeshBuilder> NewCollisionMesh(const ICollisionMeshFactory* factory);
