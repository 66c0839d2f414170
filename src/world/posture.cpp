/*
 * Keeps an object's placement in one matrix and works out position, axes and scale from it on
 * demand. Each change builds a new matrix and ends in Store, which also calls the Changed hook, so
 * a new operation must end there too. With row vectors the left factor of a product acts first:
 * scale, then rotation, then translation. One turn matrix is shared by all postures; Rotate writes
 * it and RepeatRotation reads it.
 */
#include "world/posture.h"

#include <cmath>

#include "core/geometry.h"
#include "core/process_state.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

Vector3 Row(const Matrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

Matrix TranslationOf(const Vector3& p) { return MatrixTranslation(p.x, p.y, p.z); }

}  // namespace

Matrix CPosture::lastTurn_;

CPosture::CPosture() { lastTurn_ = MatrixIdentity(); }

std::string CPosture::Text() const {
  const Vector3 p = GetPosition();
  Vector3 scale;
  // The leading :: picks the free function, which works on a copy; the member of the same name
  // hides it and would change the posture.
  const Quaternion q = QuaternionRotationMatrix(::RemoveScale(matrix_, &scale));
  char buffer[256];
  std::string text;
  std::snprintf(buffer, sizeof buffer, "pos=%f,%f,%f\n", p.x, p.y, p.z);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "angle=%f,%f,%f,%f\n", q.x, q.y, q.z, q.w);
  text += buffer;
  std::snprintf(buffer, sizeof buffer, "scale=%f,%f,%f\n", scale.x, scale.y, scale.z);
  text += buffer;
  return text;
}

void CPosture::WriteText(std::FILE* file) const {
  if (!file) return;
  const std::string text = Text();
  std::fwrite(text.data(), 1, text.size(), file);
}

Vector3 CPosture::GetPosition() const { return Row(matrix_, 3); }
Vector3 CPosture::GetRight() const { return Vec3Normalize(Row(matrix_, 0)); }
Vector3 CPosture::GetUp() const { return Vec3Normalize(Row(matrix_, 1)); }
Vector3 CPosture::GetFront() const { return Vec3Normalize(Row(matrix_, 2)); }

float CPosture::GetAngleY() const {
  const Vector3 front = GetFront();
  // With the identity matrix the front is (0, 0, 1), so this gives atan2(1, 0), which is 90
  // degrees.
  return std::atan2(front.z, front.x) * kRadiansToDegrees;
}

void CPosture::Set(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Store(MatrixScaling(scale.x, scale.y, scale.z) * MatrixRotationQuaternion(rotation) * TranslationOf(position));
}

void CPosture::SetAngleY(int degrees) {
  // 90 degrees becomes about -1.5708 radians.
  const float theta = -static_cast<float>(degrees) * kDegreesToRadians;
  Store(ScaleOf(matrix_) * MatrixRotationY(theta) * TranslationOf(GetPosition()));
}

void CPosture::SetRotationMatrix(const Matrix& rotation) {
  Store(ScaleOf(matrix_) * rotation * TranslationOf(GetPosition()));
}

void CPosture::SetRotation(const Quaternion& rotation) {
  // Only the position is carried over from the old matrix, which is why the old scale is lost here
  // but not in SetRotationMatrix.
  Matrix m = MatrixRotationQuaternion(rotation);
  const Vector3 p = GetPosition();
  m.m[3][0] = p.x;
  m.m[3][1] = p.y;
  m.m[3][2] = p.z;
  Store(m);
}

void CPosture::SetPosition(float x, float y, float z) {
  Matrix m = matrix_;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  Store(m);
}

// The old scale is stripped first so that the new one replaces it. MultiplyScale leaves that step
// out and compounds: 2 on top of 3 gives 6.
void CPosture::SetScaleVector(float x, float y, float z) { Store(MatrixScaling(x, y, z) * ::RemoveScale(matrix_)); }

void CPosture::Move(float x, float y, float z) {
  const Vector3 p = GetPosition();
  SetPosition(p.x + x, p.y + y, p.z + z);
}

void CPosture::MultiplyScale(float x, float y, float z) { Store(MatrixScaling(x, y, z) * matrix_); }

void CPosture::Rotate(const Vector3& axis, float degrees) {
  const float angle = -degrees * kDegreesToRadians;
  const Vector3 p = GetPosition();
  // Shifts the position to the origin, turns, and shifts it back. Without the two translations the
  // object would swing around the world origin.
  const Matrix turn = TranslationOf(-p) * MatrixRotationAxis(axis, angle) * TranslationOf(p);
  lastTurn_ = turn;
  Store(matrix_ * turn);
}

// The stored turn contains the centre it was made with, so a posture standing elsewhere moves
// around that point as well as turning.
void CPosture::RepeatRotation() { Store(matrix_ * lastTurn_); }

void CPosture::MoveRight(float distance) {
  const Vector3 v = GetRight() * distance;
  Translate(v.x, v.y, v.z);
}

void CPosture::MoveUp(float distance) {
  const Vector3 v = GetUp() * distance;
  Translate(v.x, v.y, v.z);
}

void CPosture::MoveForward(float distance) {
  const Vector3 v = GetFront() * distance;
  Translate(v.x, v.y, v.z);
}

// Writes row 3 directly, while Move goes through the virtual SetPosition, so an override of
// SetPosition is not called from here.
void CPosture::Translate(float x, float y, float z) {
  Matrix m = matrix_;
  m.m[3][0] += x;
  m.m[3][1] += y;
  m.m[3][2] += z;
  Store(m);
}

void CPosture::RemoveScale() { Store(::RemoveScale(matrix_)); }

void CPosture::ClearRotation() { Store(RemoveRotation(matrix_)); }

namespace {
const ProcessStateReset kPostureLastTurnReset("posture last turn", ResetStage::World, [] { CPosture::ResetLastTurn(); });
}  // namespace
