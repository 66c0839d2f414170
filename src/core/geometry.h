#pragma once
// Geometry shared by the 3-D code, with no device: matrix decomposition, the angle between
// directions, a basis from one direction, ray and segment tests.
//
// The tolerances and strict comparisons below are part of how the game plays (what counts as
// parallel, touching or behind the camera), so they are kept exactly. Angles returned are degrees.

#include "core/math.h"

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

