/*
 * Stateless helpers that take matrices apart, build directions and measure rays against boxes and
 * axes, all with row vectors and the translation in row 3. RayHitsBox works in the box's own
 * space, and RayNearAxis narrows the infinite-line answer of ClosestPointsOfLines to the stretches
 * between the ends.
 */
#include "core/geometry.h"

#include <cmath>
#include <utility>


namespace {

constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kSlabEpsilon = 1.1920929e-7f;
constexpr float kFloatMax = 3.4028235e38f;

Vector3 Row(const Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

float AngleBetween(const Vector3& a, const Vector3& b) {
  const float lengths = Vec3Length(a) * Vec3Length(b);
  // 0/0 would make every later comparison of the angle false; a direction of no length has
  // nothing to turn towards.
  float c = lengths > 0.0f ? Vec3Dot(a, b) / lengths : 1.0f;
  // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN.
  if (c <= -1.0f) c += 0.000001f;
  if (c >= 1.0f) c -= 0.000001f;
  return std::acos(c) * kRadiansToDegrees;
}

Matrix ConvertColladaMatrix(const float values[16]) {
  Matrix m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = values[i * 4 + j];
  }
  m = MatrixTranspose(m);
  // Swapping rows and then columns exchanges Y and Z on both the input and output side. The column
  // swap includes row 3, so a file translation of (1, 2, 3) ends as (1, 3, 2).
  for (int j = 0; j < 3; ++j) std::swap(m.m[1][j], m.m[2][j]);
  for (auto& row : m.m) std::swap(row[1], row[2]);
  return m;
}

Matrix RemoveScale(const Matrix& m, Vector3* scale) {
  Matrix r = m;
  float lengths[3];
  for (int i = 0; i < 3; ++i) {
    const Vector3 row = Row(m, i);
    lengths[i] = Vec3Length(row);
    const Vector3 unit = Vec3Normalize(row);
    r.m[i][0] = unit.x;
    r.m[i][1] = unit.y;
    r.m[i][2] = unit.z;
  }
  if (scale) *scale = {lengths[0], lengths[1], lengths[2]};
  return r;
}

Matrix ScaleOf(const Matrix& m) {
  return MatrixScaling(Vec3Length(Row(m, 0)), Vec3Length(Row(m, 1)), Vec3Length(Row(m, 2)));
}

Matrix RemoveRotation(const Matrix& m) { return ScaleOf(m) * MatrixTranslation(m.m[3][0], m.m[3][1], m.m[3][2]); }

Basis BasisFromDirection(const Vector3& d) {
  Vector3 w = Vec3Cross(d, {1, 0, 0});
  // A direction along X has no usable cross product with X, so -Y takes over.
  if (Vec3Length(w) < 0.0001f) w = Vec3Cross(d, {0, -1, 0});
  const Vector3 u = Vec3Cross(d, w);
  return {Vec3Normalize(u), Vec3Normalize(d), Vec3Normalize(w)};
}

bool RayHitsBox(const Vector3& o, const Vector3& v, const Vector3& boxMin, const Vector3& boxMax,
                const Matrix& boxWorld, float* t, Vector3* point) {
  Matrix inverse;
  if (!MatrixInverse(boxWorld, &inverse)) return false;
  const Vector3 lo = Vec3TransformCoord(o, inverse);
  // The direction is not normalised here, so t means the same in box space and world space and can
  // be applied to o and v below.
  const Vector3 lv = Vec3TransformNormal(v, inverse);
  float tmin = -kFloatMax;
  float tmax = kFloatMax;
  for (int axis = 0; axis < 3; ++axis) {
    const float start = Axis(lo, axis), dir = Axis(lv, axis);
    const float low = Axis(boxMin, axis), high = Axis(boxMax, axis);
    if (std::fabs(dir) < kSlabEpsilon) {
      if (start < low || start > high) return false;
      continue;
    }
    float t1 = (low - start) / dir;
    float t2 = (high - start) / dir;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) tmin = t1;
    if (t2 < tmax) tmax = t2;
    // Equality is a miss: a ray that only grazes an edge, or crosses a box of no thickness, does
    // not hit.
    if (tmax <= tmin) return false;
  }
  if (t) *t = tmin;
  if (point) *point = o + v * tmin;
  return true;
}

bool ClosestPointsOfLines(const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2,
                          float* distance, Vector3* q1, Vector3* q2) {
  const Vector3 u = Vec3Normalize(d1);
  const Vector3 v = Vec3Normalize(d2);
  const Vector3 w = p1 - p2;
  // The squared sine of the angle; rejecting small values also keeps the denominator below away
  // from zero.
  if (Vec3LengthSq(Vec3Cross(u, v)) < 0.000001f) {
    if (distance) *distance = Vec3Length(w - u * Vec3Dot(w, u));
    return false;
  }
  const float b = Vec3Dot(u, v);
  const float d = Vec3Dot(u, w);
  const float e = Vec3Dot(v, w);
  const float denominator = 1.0f - b * b;
  // Both directions are unit length, so s and t are distances. For the X axis from the origin and
  // a line along Z through (3, 2, 0), b = 0, d = -3 and e = 0 give s = 3, t = 0 and a distance of
  // 2.
  const float s = (b * e - d) / denominator;
  const float t = (e - b * d) / denominator;
  const Vector3 c1 = p1 + u * s;
  const Vector3 c2 = p2 + v * t;
  if (distance) *distance = Vec3Length(c1 - c2);
  if (q1) *q1 = c1;
  if (q2) *q2 = c2;
  return true;
}

bool RayNearAxis(const Vector3& start, const Vector3& vector, const Vector3& a, const Vector3& b, float radius,
                 Vector3* point) {
  float distance = 0;
  Vector3 p, r;
  if (!ClosestPointsOfLines(start, vector, a, b - a, &distance, &p, &r)) return false;
  if (!(distance < radius)) return false;
  // The vectors from the two ends to p oppose each other only between them: on a ray of length 10,
  // p at 4 gives 4 * -6 < 0, p at 12 gives 12 * 2 > 0. The length of vector therefore limits the
  // reach.
  if (!(Vec3Dot(p - start, p - (start + vector)) < 0.0f)) return false;
  if (!(Vec3Dot(r - a, r - b) < 0.0f)) return false;
  if (point) *point = p;
  return true;
}

