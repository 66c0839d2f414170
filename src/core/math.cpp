/*
 * Builds and combines the transforms declared in the header. Builders that fill in elements start
 * from the identity held by a default Matrix and write those that can differ. The axis, angle and
 * quaternion forms share one sign convention, so their rotations can be mixed. Vec3Project and
 * Vec3Unproject both form world * view * projection and divide by w through Vec3TransformCoord,
 * the second after MatrixInverse. Angles are in radians.
 */
#include "core/math.h"

#include <cmath>

Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }

Vector3 Vec3Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// t is not clamped: values outside 0..1 extrapolate along the line through a and b.
Vector3 Vec3Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Element [i][j] is row i of a times column j of b, which with row vectors makes a act first.
// Swapping the operands changes the result in general.
Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

// An exact comparison with no tolerance: 0 equals -0, and a NaN element makes a matrix unequal
// even to itself.
bool operator==(const Matrix& a, const Matrix& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (a.m[i][j] != b.m[i][j]) return false;
    }
  }
  return true;
}

Matrix MatrixIdentity() { return Matrix{}; }

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix MatrixScaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

// A positive quarter turn takes +Y to +Z: row 1 becomes (0, 0, 1). The sines sit where row vectors
// need them, and transposing them would turn the other way.
Matrix MatrixRotationX(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  Matrix r;
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// Here the negative sine is in row 0, unlike in the X and Z rotations, because a positive quarter
// turn takes +Z to +X.
Matrix MatrixRotationY(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  Matrix r;
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// A positive quarter turn takes +X to +Y.
Matrix MatrixRotationZ(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  Matrix r;
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// The axis may have any non-zero length because it is normalized first. With axis (0, 0, 1) the
// terms reduce to MatrixRotationZ: [0][1] is s and [1][0] is -s.
Matrix MatrixRotationAxis(const Vector3& axis, float radians) {
  const Vector3 v = Vec3Normalize(axis);
  const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
  Matrix r;
  r.m[0][0] = t * v.x * v.x + c;
  r.m[0][1] = t * v.x * v.y + s * v.z;
  r.m[0][2] = t * v.x * v.z - s * v.y;
  r.m[1][0] = t * v.y * v.x - s * v.z;
  r.m[1][1] = t * v.y * v.y + c;
  r.m[1][2] = t * v.y * v.z + s * v.x;
  r.m[2][0] = t * v.z * v.x + s * v.y;
  r.m[2][1] = t * v.z * v.y - s * v.x;
  r.m[2][2] = t * v.z * v.z + c;
  return r;
}

// Roll is applied first, then pitch, then yaw, although the parameters come in the opposite order.
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// Expects a unit quaternion, since nothing here divides by its length. For a quarter turn about Z,
// z and w are both about 0.7071, so [0][0] is 1 - 2 * 0.5 = 0 and [0][1] is 2 * 0.5 = 1, as in
// MatrixRotationZ.
Matrix MatrixRotationQuaternion(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix r;
  r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  r.m[0][1] = 2.0f * (x * y + z * w);
  r.m[0][2] = 2.0f * (x * z - y * w);
  r.m[1][0] = 2.0f * (x * y - z * w);
  r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  r.m[1][2] = 2.0f * (y * z + x * w);
  r.m[2][0] = 2.0f * (x * z + y * w);
  r.m[2][1] = 2.0f * (y * z - x * w);
  r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  return r;
}

Matrix MatrixTranspose(const Matrix& m) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  }
  return r;
}

bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant) {
  // Cofactors from the 2x2 minors of the top and bottom row pairs, in double so that a matrix
  // which is singular in exact arithmetic is recognised instead of yielding a huge inverse.
  double a[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = m.m[i][j];
  }
  // s0 to s5 are the minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13 and 23; c0 to
  // c5 are the same for rows 2 and 3. The determinant multiplies each s by the c of the two
  // remaining columns, so s0 goes with c5. The inverse below reuses these twelve values, so a
  // changed sign or index affects both.
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Written before the singularity test, so the caller gets the value even when the function
  // returns false.
  if (determinant != nullptr) *determinant = static_cast<float>(det);

  // Rounding of the products above stays far below this bound (the product of the row lengths,
  // which limits |det|); a determinant under it is a zero that rounding made non-zero.
  double bound = 1.0;
  // The limit is relative to the size of the rows, so a small scale is not mistaken for a singular
  // matrix. Scaling by 0.001 on three axes gives a determinant and a bound of about 1e-9, far
  // above the limit of 1e-21.
  for (const auto& row : a) {
    bound *= std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3]);
  }
  // The finite test is needed because a NaN compares false with the limit and would pass as
  // invertible. The <= also catches a zero row, where both sides are 0.
  if (!std::isfinite(det) || std::fabs(det) <= bound * 1e-12) return false;
  if (out == nullptr) return true;

  const double k = 1.0 / det;
  double r[4][4];
  r[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
  r[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
  r[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
  r[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
  r[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
  r[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
  r[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
  r[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
  r[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
  r[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
  r[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
  r[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
  r[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
  r[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
  r[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
  r[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
  // The result is stored only here, after the last early return, which keeps *out untouched on
  // failure.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(r[i][j]);
  }
  return true;
}

// The camera axes become the columns of the upper 3x3, and the last row moves eye to the origin.
// eye and at must differ, and up must not be parallel to the viewing direction; otherwise a cross
// product or difference is zero and the matrix flattens space.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
  const Vector3 zaxis = Vec3Normalize(at - eye);
  const Vector3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
  // Needs no normalizing: zaxis and xaxis are already unit length and perpendicular.
  const Vector3 yaxis = Vec3Cross(zaxis, xaxis);
  Matrix r;
  r.m[0][0] = xaxis.x;
  r.m[0][1] = yaxis.x;
  r.m[0][2] = zaxis.x;
  r.m[1][0] = xaxis.y;
  r.m[1][1] = yaxis.y;
  r.m[1][2] = zaxis.y;
  r.m[2][0] = xaxis.z;
  r.m[2][1] = yaxis.z;
  r.m[2][2] = zaxis.z;
  r.m[3][0] = -Vec3Dot(xaxis, eye);
  r.m[3][1] = -Vec3Dot(yaxis, eye);
  r.m[3][2] = -Vec3Dot(zaxis, eye);
  return r;
}

// Needs a non-zero aspect and zn different from zf. With zn = 1 and zf = 101, [2][2] is 1.01 and
// [3][2] is -1.01: a point at z = 1 gets depth 0, and one at z = 101 gets (102.01 - 1.01) / 101 =
// 1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  Matrix r;
  r.m[0][0] = yScale / aspect;
  r.m[1][1] = yScale;
  r.m[2][2] = zf / (zf - zn);
  // Copies the view-space z into w, which the later division uses for foreshortening. [3][3] must
  // therefore be cleared of the identity's 1.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  r.m[3][3] = 0.0f;
  return r;
}

// The visible box is centred on the view axis. w stays 1, so distance does not change size; z = zn
// maps to 0 and z = zf to 1.
Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  Matrix r;
  r.m[0][0] = 2.0f / w;
  r.m[1][1] = 2.0f / h;
  r.m[2][2] = 1.0f / (zf - zn);
  r.m[3][2] = zn / (zn - zf);
  return r;
}

// Maps l to -1 and r to 1, and b and t likewise. With l = 0 and r = 800, x = 400 gives 400 *
// 0.0025 - 1 = 0. Passing b greater than t flips the vertical axis, which suits coordinates that
// grow downward.
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix o;
  o.m[0][0] = 2.0f / (r - l);
  o.m[1][1] = 2.0f / (t - b);
  o.m[2][2] = 1.0f / (zf - zn);
  o.m[3][0] = (l + r) / (l - r);
  o.m[3][1] = (t + b) / (b - t);
  o.m[3][2] = zn / (zn - zf);
  return o;
}

// v is taken as a point with w = 1, hence the fourth row is added whole. The resulting w is
// returned undivided.
Vector4 Vec3Transform(const Vector3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
          v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m) {
  const Vector4 p = Vec3Transform(v, m);
  // A point at infinity (w exactly 0, e.g. under an all-zero skin matrix) has no finite image;
  // the homogeneous coordinates are returned rather than infinities or NaN.
  if (p.w == 0.0f) return {p.x, p.y, p.z};
  const float k = 1.0f / p.w;
  return {p.x * k, p.y * k, p.z * k};
}

// The result is not normalized, so a scale in m also changes the length of the direction.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vector3 Vec3Project(const Vector3& v, const Viewport& vp, const Matrix& projection,
                    const Matrix& view, const Matrix& world) {
  const Vector3 c = Vec3TransformCoord(v, world * view * projection);
  // x and y in -1..1 are spread over the viewport, with y flipped because pixel rows grow
  // downward. In an 800 by 600 viewport at the origin, (0.5, 0.5) lands on pixel (600, 150).
  return {static_cast<float>(vp.x) + (1.0f + c.x) * static_cast<float>(vp.width) / 2.0f,
          static_cast<float>(vp.y) + (1.0f - c.y) * static_cast<float>(vp.height) / 2.0f,
          vp.minZ + c.z * (vp.maxZ - vp.minZ)};
}

Vector3 Vec3Unproject(const Vector3& v, const Viewport& vp, const Matrix& projection,
                      const Matrix& view, const Matrix& world) {
  Matrix inverse;
  if (!MatrixInverse(world * view * projection, &inverse)) return {};
  // An empty viewport or depth range maps everything onto its edge; stay finite instead of
  // dividing by zero.
  const float width = static_cast<float>(vp.width);
  const float height = static_cast<float>(vp.height);
  const float depth = vp.maxZ - vp.minZ;
  Vector3 c;
  // Undoes the mapping of Vec3Project: with a width of 800, pixel 600 gives 2 * 600 / 800 - 1 =
  // 0.5. The two functions must change together.
  c.x = width != 0.0f ? 2.0f * (v.x - static_cast<float>(vp.x)) / width - 1.0f : 0.0f;
  c.y = height != 0.0f ? 1.0f - 2.0f * (v.y - static_cast<float>(vp.y)) / height : 0.0f;
  c.z = depth != 0.0f ? (v.z - vp.minZ) / depth : 0.0f;
  return Vec3TransformCoord(c, inverse);
}

// Expects a pure rotation in the upper 3x3; scale would distort the result. The trace then equals
// 4w² - 1, so s is 4w, and differences such as [1][2] - [2][1] = 4xw give the other parts when
// divided by s. The identity has trace 3, s = 4 and w = 1.
Quaternion QuaternionRotationMatrix(const Matrix& m) {
  Quaternion q;
  const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    q.w = 0.25f * s;
    q.x = (m.m[1][2] - m.m[2][1]) / s;
    q.y = (m.m[2][0] - m.m[0][2]) / s;
    q.z = (m.m[0][1] - m.m[1][0]) / s;
    return q;
  }
  // With a trace of 0 or less, w is small or zero and a poor divisor, so the largest diagonal
  // element selects the largest of x, y and z instead. A half turn about X has the diagonal (1,
  // -1, -1): i stays 0, s is 4, x is 1 and w is 0.
  int i = 0;
  if (m.m[1][1] > m.m[0][0]) i = 1;
  if (m.m[2][2] > m.m[i][i]) i = 2;
  if (i == 0) {
    const float s = 2.0f * std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]);
    q.x = 0.25f * s;
    q.y = (m.m[0][1] + m.m[1][0]) / s;
    q.z = (m.m[0][2] + m.m[2][0]) / s;
    q.w = (m.m[1][2] - m.m[2][1]) / s;
  } else if (i == 1) {
    const float s = 2.0f * std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]);
    q.x = (m.m[0][1] + m.m[1][0]) / s;
    q.y = 0.25f * s;
    q.z = (m.m[1][2] + m.m[2][1]) / s;
    q.w = (m.m[2][0] - m.m[0][2]) / s;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]);
    q.x = (m.m[0][2] + m.m[2][0]) / s;
    q.y = (m.m[1][2] + m.m[2][1]) / s;
    q.z = 0.25f * s;
    q.w = (m.m[0][1] - m.m[1][0]) / s;
  }
  return q;
}

// Uses half the angle, as MatrixRotationQuaternion expects: a quarter turn about Z gives z and w
// of about 0.7071.
Quaternion QuaternionRotationAxis(const Vector3& axis, float radians) {
  const Vector3 v = Vec3Normalize(axis);
  const float s = std::sin(radians / 2.0f);
  return {v.x * s, v.y * s, v.z * s, std::cos(radians / 2.0f)};
}

Quaternion QuaternionNormalize(const Quaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length == 0.0f) return {0, 0, 0, 0};
  const float k = 1.0f / length;
  return {q.x * k, q.y * k, q.z * k, q.w * k};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; the end nearer to a gives the shorter arc.
  float sign = 1.0f;
  if (dot < 0.0f) {
    sign = -1.0f;
    dot = -dot;
  }
  float ka = 1.0f - t;
  float kb = t;
  // For nearly equal ends sinTheta approaches 0 and the division would lose its precision or fail.
  // This test also keeps a dot that rounding pushed above 1 out of acos. Both ends must be unit
  // quaternions for dot to be the cosine of the angle.
  if (1.0f - dot > 0.001f) {
    const float theta = std::acos(dot);
    const float sinTheta = std::sin(theta);
    ka = std::sin(theta * (1.0f - t)) / sinTheta;
    kb = std::sin(theta * t) / sinTheta;
  }
  // Putting the sign on the weight has the same effect as negating b.
  kb *= sign;
  return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w};
}
