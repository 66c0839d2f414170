#pragma once
// Vectors, matrices and quaternions computing exactly what the D3DX 9 helpers compute.
// Row-vector convention: a point p transforms as p * M, translation sits in the fourth row, and
// A * B applies A first. Look-at and projections are left-handed, depth maps to 0..1.
// Pure CPU code: no platform, no OpenGL.

#include <cmath>
#include <cstdint>

struct Vector2 {
  float x = 0, y = 0;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// m[row][column]; m[3][0..2] is the translation.
struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// The device viewport as D3D describes it (pixels, depth range).
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

Vector3 operator+(const Vector3& a, const Vector3& b);
Vector3 operator-(const Vector3& a, const Vector3& b);
Vector3 operator-(const Vector3& a);
Vector3 Vec3Cross(const Vector3& a, const Vector3& b);
// Inline: model loading and skinning call these hundreds of thousands of times a load or frame.
inline Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Vec3LengthSq(const Vector3& v) { return Vec3Dot(v, v); }
inline float Vec3Length(const Vector3& v) { return std::sqrt(Vec3LengthSq(v)); }
// A zero vector stays zero (D3DX returns it unchanged).
inline Vector3 Vec3Normalize(const Vector3& v) {
  const float length = Vec3Length(v);
  if (length == 0.0f) return v;
  return v * (1.0f / length);
}
Vector3 Vec3Lerp(const Vector3& a, const Vector3& b, float t);

Matrix operator*(const Matrix& a, const Matrix& b);
bool operator==(const Matrix& a, const Matrix& b);
Matrix MatrixIdentity();
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float radians);
Matrix MatrixRotationY(float radians);
Matrix MatrixRotationZ(float radians);
Matrix MatrixRotationAxis(const Vector3& axis, float radians);
Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix MatrixRotationQuaternion(const Quaternion& q);
Matrix MatrixTranspose(const Matrix& m);
// Returns false (and leaves *out untouched) for a singular matrix, also one whose determinant is
// zero up to rounding; determinant optional and written in both cases. out may alias m or be
// null (then only the test is made).
bool MatrixInverse(const Matrix& m, Matrix* out, float* determinant = nullptr);
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);

// p * M with the division by w (D3DXVec3TransformCoord). A w of exactly 0 is not divided by.
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m);
// Direction only: the upper 3x3 (D3DXVec3TransformNormal).
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);
Vector4 Vec3Transform(const Vector3& v, const Matrix& m);
Vector3 Vec3Project(const Vector3& v, const Viewport& vp, const Matrix& projection,
                    const Matrix& view, const Matrix& world);
// The origin when world * view * projection is singular. Instead of dividing by zero, an empty
// viewport axis reads as its centre and an empty depth range as the near plane.
Vector3 Vec3Unproject(const Vector3& v, const Viewport& vp, const Matrix& projection,
                      const Matrix& view, const Matrix& world);

Quaternion QuaternionRotationMatrix(const Matrix& m);
Quaternion QuaternionRotationAxis(const Vector3& axis, float radians);
// A zero quaternion stays zero.
Quaternion QuaternionNormalize(const Quaternion& q);
// The shorter arc (b is negated when a . b < 0); linear weights when the ends are nearly equal.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// A 64-bit sum of game numbers, brought back into the int32 range (saturating, never wrapping).
inline std::int32_t ClampToInt32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// A float truncated towards zero as x86's cvttss2si does it: NaN and values outside the int32
// range give INT32_MIN (the "integer indefinite"), where a plain cast would be undefined.
inline std::int32_t TruncateToInt32(float value) {
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}
