#pragma once
// Geometry shared by the 3-D code: matrix decomposition, screen <-> world conversion, the angle
// between directions, a basis from one direction, ray and segment tests, and the path-string
// helpers for model and image names.
//
// The tolerances and strict comparisons below are part of how the game plays (what counts as
// parallel, touching or behind the camera), so they are kept exactly. Angles returned are degrees.
// Path helpers work on Shift-JIS bytes and never split a double-byte character: the trail byte
// of ソ or 表 is 0x5C and is not a separator.

#include <string>
#include <string_view>

#include "platform/graphics_device.h"
#include "render/math.h"

// acos of the cosine between a and b, kept just inside [-1, 1] so that equal directions give
// about 0.08 degrees and opposite ones about 179.92. A zero-length direction counts as equal.
float AngleBetween(const Vector3& a, const Vector3& b);

// A model-file matrix (16 floats in file order) in the row-vector convention with Y and Z swapped.
Matrix ConvertColladaMatrix(const float values[16]);

// Rows 0..2 normalised, row 3 kept; the row lengths before normalising go to *scale when given.
Matrix RemoveScale(const Matrix& m, Vector3* scale = nullptr);
// Scaling by the lengths of rows 0, 1 and 2.
Matrix ScaleOf(const Matrix& m);
// ScaleOf(m) followed by the translation of m: the rotation dropped.
Matrix RemoveRotation(const Matrix& m);

// Screen point (client pixels, z 0 = near plane, 1 = far plane) to world space through the
// device's viewport, projection and view.
Vector3 ScreenToWorld(const IGraphicsDevice& device, const Vector3& screen);
// World point to screen space; a point behind the camera (negative view-space z) gets x = -9999
// so that callers skip it.
Vector3 WorldToScreen(const IGraphicsDevice& device, const Vector3& world);
constexpr float kBehindCamera = -9999.0f;

// Three unit vectors (u, d, w), rows of a rotation whose second axis is d.
struct Basis {
  Vector3 u, d, w;
};
Basis BasisFromDirection(const Vector3& d);

// Slab test of the ray o + t v against the box [boxMin, boxMax] placed by boxWorld. On a hit,
// *t is the entry parameter (negative when o is inside or past the box) and *point the entry
// point in world space. A singular box matrix never hits.
bool RayHitsBox(const Vector3& o, const Vector3& v, const Vector3& boxMin, const Vector3& boxMax,
                const Matrix& boxWorld, float* t = nullptr, Vector3* point = nullptr);

// Closest points of the lines p1 + s d1 and p2 + t d2. False for (nearly) parallel lines, with
// *distance still the distance between them; q1 and q2 are written only for a true result.
bool ClosestPointsOfLines(const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2,
                          float* distance, Vector3* q1 = nullptr, Vector3* q2 = nullptr);

// The ray from start along vector passes the axis from a to b closer than radius, with both
// closest points strictly between their ends; *point is the one on the ray.
bool RayNearAxis(const Vector3& start, const Vector3& vector, const Vector3& a, const Vector3& b, float radius,
                 Vector3* point = nullptr);

// After the last '/' or '\'; the whole path without either.
std::string FileNameOf(std::string_view path);
// Up to and including the last '/' or '\'; empty without either.
std::string DirectoryOf(std::string_view path);
// Before the last '.'; empty without one.
std::string WithoutExtension(std::string_view path);
// Every "-sampler" removed (sampler names of model files become image names).
std::string RemoveSamplerSuffix(std::string_view name);
