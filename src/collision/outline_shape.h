#pragma once
// Debug outlines of the colliders: indexed line lists built once in the collider's model space
// (16-byte vertices: position, ARGB colour; 16-bit indices) and drawn in effect pass 2 with a
// given world matrix. They show where a collider is; they take no part in any test.

#include <cstdint>
#include <vector>

#include "platform/graphics_device.h"
#include "core/math.h"

// Half-transparent white.
constexpr std::uint32_t kOutlineColor = 0x80FFFFFF;

class COutlineShape {
 public:
  virtual ~COutlineShape() = default;
  // Sets the object matrices to world, then draws the lines in effect pass 2. Nothing while no
  // effect is loaded.
  virtual void Draw(const Matrix& world) const;

  const std::vector<VertexPC>& Vertices() const { return vertices_; }
  const std::vector<std::uint16_t>& Indices() const { return indices_; }
  int LineCount() const { return static_cast<int>(indices_.size() / 2); }

 protected:
  void Line(int from, int to);
  // The device draws from vertices only, so the index list is unrolled once.
  void Unroll();

  std::vector<VertexPC> vertices_;
  std::vector<std::uint16_t> indices_;
  std::vector<VertexPC> lines_;
};

// 20 vertices (rings of 6 at latitudes +45, 0 and -45 degrees, then the two poles), 42 lines.
class SphereShape : public COutlineShape {
 public:
  SphereShape(const Vector3& centre, float radius, std::uint32_t color = kOutlineColor);
};

// 18 vertices (hexagons around the axis at a, at the middle and at b), 24 lines; no end caps.
class CylinderShape : public COutlineShape {
 public:
  CylinderShape(const Vector3& a, const Vector3& b, float radius, std::uint32_t color = kOutlineColor);
};

// 8 corners (the top face y = max first, then the bottom face in the same order), 12 lines.
class BoxShape_PD : public COutlineShape {
 public:
  BoxShape_PD(const Vector3& minimum, const Vector3& maximum, std::uint32_t color = kOutlineColor);
};

// A sphere at a, a sphere at b and a cylinder from a to b, drawn in that order.
class CapsuleShape {
 public:
  CapsuleShape(const Vector3& a, const Vector3& b, float radius, std::uint32_t color = kOutlineColor);
  virtual ~CapsuleShape() = default;
  virtual void Draw(const Matrix& world) const;

  const SphereShape& EndA() const { return endA_; }
  const SphereShape& EndB() const { return endB_; }
  const CylinderShape& Body() const { return body_; }

 private:
  SphereShape endA_;
  SphereShape endB_;
  CylinderShape body_;
};
