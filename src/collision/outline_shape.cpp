/*
 * Turns spheres, cylinders, boxes and capsules into line lists for drawing. The sphere, cylinder
 * and box constructors fill vertices_, name pairs of them through Line, and call Unroll last,
 * which copies those pairs into lines_. Draw sends lines_ but takes the line count from indices_,
 * so the two must stay in step. A capsule has no lines of its own and forwards to three shapes.
 */
#include "collision/outline_shape.h"

#include <cmath>

#include "core/geometry.h"
#include "render/shader.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

VertexPC At(const Vector3& p, std::uint32_t color) { return {p.x, p.y, p.z, color}; }

}  // namespace

void COutlineShape::Line(int from, int to) {
  indices_.push_back(static_cast<std::uint16_t>(from));
  indices_.push_back(static_cast<std::uint16_t>(to));
}

void COutlineShape::Unroll() {
  lines_.clear();
  lines_.reserve(indices_.size());
  for (std::uint16_t index : indices_) lines_.push_back(vertices_[index]);
}

void COutlineShape::Draw(const Matrix& world) const {
  ShaderMgr& shader = ShaderMgr::Get();
  CEffect* effect = shader.Effect();
  IGraphicsDevice* device = shader.Device();
  // An empty list also stops here, before the object matrices are changed.
  if (effect == nullptr || device == nullptr || lines_.empty()) return;
  SetObjectMatrices(world);
  // A refused pass returns before EndPass, so only a begun pass is ended.
  if (!effect->BeginPass(2)) return;
  device->DrawPrimitiveUP(PrimitiveType::LineList, LineCount(), lines_.data(), VertexFormat::PC);
  effect->EndPass();
}

SphereShape::SphereShape(const Vector3& centre, float radius, std::uint32_t color) {
  static constexpr float kLatitudes[3] = {45.0f, 0.0f, -45.0f};
  for (float latitude : kLatitudes) {
    const float lat = latitude * kDegreesToRadians;
    for (int k = 0; k < 6; ++k) {
      const float az = static_cast<float>(k * 60) * kDegreesToRadians;
      const Vector3 p{radius * std::cos(lat) * std::cos(az), radius * std::sin(lat), radius * std::cos(lat) * std::sin(az)};
      vertices_.push_back(At(centre + p, color));
    }
  }
  vertices_.push_back(At(centre + Vector3{0, radius, 0}, color));
  vertices_.push_back(At(centre - Vector3{0, radius, 0}, color));
  for (int ring = 0; ring < 3; ++ring) {
    // The modulo closes the ring: on ring 1, k = 5 joins vertex 11 back to vertex 6.
    for (int k = 0; k < 6; ++k) Line(ring * 6 + k, ring * 6 + (k + 1) % 6);
  }
  for (int k = 0; k < 6; ++k) Line(k, 6 + k);
  for (int k = 0; k < 6; ++k) Line(6 + k, 12 + k);
  // Vertex 18 is the upper pole and joins the +45 ring; 19, the lower pole, joins the -45 ring at
  // 12 to 17.
  for (int k = 0; k < 6; ++k) Line(18, k);
  for (int k = 0; k < 6; ++k) Line(19, 12 + k);
  Unroll();
}

CylinderShape::CylinderShape(const Vector3& a, const Vector3& b, float radius, std::uint32_t color) {
  Vector3 axis = b - a;
  // Two equal points have no axis to turn about; the outline stands upright then.
  if (Vec3LengthSq(axis) == 0.0f) axis = {0, 1, 0};
  const Basis basis = BasisFromDirection(Vec3Normalize(axis));
  const Vector3 middle = (a + b) * 0.5f;
  for (const Vector3* centre : {&a, &middle, &b}) {
    for (int k = 0; k < 6; ++k) {
      const float angle = static_cast<float>(k * 60) * kDegreesToRadians;
      const Vector3 offset = basis.u * (radius * std::cos(angle)) + basis.w * (radius * std::sin(angle));
      vertices_.push_back(At(*centre + offset, color));
    }
  }
  for (int ring = 0; ring < 3; ++ring) {
    for (int k = 0; k < 6; ++k) Line(ring * 6 + k, ring * 6 + (k + 1) % 6);
  }
  // One line per side runs from the ring at a straight to the ring at b. It passes the middle
  // ring's vertex, which has the same offset, so no separate halves are needed.
  for (int k = 0; k < 6; ++k) Line(k, 12 + k);
  Unroll();
}

BoxShape_PD::BoxShape_PD(const Vector3& minimum, const Vector3& maximum, std::uint32_t color) {
  // Read together, xs and zs walk round the rectangle, so neighbours in k differ in one coordinate
  // and no edge cuts diagonally across a face.
  const float xs[4] = {minimum.x, maximum.x, maximum.x, minimum.x};
  const float zs[4] = {minimum.z, minimum.z, maximum.z, maximum.z};
  for (float y : {maximum.y, minimum.y}) {
    for (int k = 0; k < 4; ++k) vertices_.push_back(At({xs[k], y, zs[k]}, color));
  }
  for (int face = 0; face < 2; ++face) {
    for (int k = 0; k < 4; ++k) Line(face * 4 + k, face * 4 + (k + 1) % 4);
  }
  for (int k = 0; k < 4; ++k) Line(k, 4 + k);
  Unroll();
}

CapsuleShape::CapsuleShape(const Vector3& a, const Vector3& b, float radius, std::uint32_t color)
    : endA_(a, radius, color), endB_(b, radius, color), body_(a, b, radius, color) {}

void CapsuleShape::Draw(const Matrix& world) const {
  endA_.Draw(world);
  endB_.Draw(world);
  body_.Draw(world);
}
