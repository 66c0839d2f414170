#pragma once
// CPosture is where an object is, how it is turned and how large it is: one row-vector world
// matrix whose rows 0..2 are the right, up and front axes scaled by the object's scale and whose
// row 3 is the position. Every placement, turn and scaling goes through it.

#include <cstdio>
#include <string>

#include "core/math.h"

class CPosture {
 public:
  // Identity. Constructing any posture also resets the shared last turn to identity.
  CPosture();
  virtual ~CPosture() = default;

  // "pos=%f,%f,%f\n", "angle=%f,%f,%f,%f\n" (rotation quaternion x, y, z, w of the matrix with
  // its scale split off), "scale=%f,%f,%f\n" (lengths of rows 0, 1, 2).
  virtual void WriteText(std::FILE* file) const;
  std::string Text() const;

  virtual Matrix GetWorldMatrix() const { return matrix_; }
  virtual Vector3 GetPosition() const;
  // The axes normalised, so that a scaled object moves by world units.
  virtual Vector3 GetRight() const;
  virtual Vector3 GetUp() const;
  virtual Vector3 GetFront() const;
  // atan2(front.z, front.x) in degrees. Not the inverse of SetAngleY: after SetAngleY(d) it reads
  // d + 90 (within atan2's range).
  virtual float GetAngleY() const;

  virtual void SetWorldMatrix(const Matrix& m) { Store(m); }
  // scaling(scale) x rotation(rotation) x translation(position).
  virtual void Set(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  // Keeps scale and position; the rotation becomes a turn about Y by minus degrees.
  virtual void SetAngleY(int degrees);
  // Keeps scale and position; rotation := the given matrix.
  virtual void SetRotationMatrix(const Matrix& rotation);
  // Rotation from the quaternion, position kept, scale back to 1.
  virtual void SetRotation(const Quaternion& rotation);
  virtual void SetPosition(float x, float y, float z);
  virtual void SetScale(float s) { SetScaleVector(s, s, s); }
  // Replaces the scale; rotation and position kept.
  virtual void SetScaleVector(float x, float y, float z);
  virtual void Move(float x, float y, float z);
  // scaling(vector) x matrix.
  virtual void MultiplyScale(float x, float y, float z);
  virtual void Pitch(float degrees) { Rotate(GetRight(), degrees); }
  virtual void Yaw(float degrees) { Rotate(GetUp(), degrees); }
  virtual void Roll(float degrees) { Rotate(GetFront(), degrees); }
  // Turns about the axis through the own position (which does not change); positive degrees turn
  // in the negative sense of the axis rotation. The turn becomes the shared last turn.
  virtual void Rotate(const Vector3& axis, float degrees);
  // Applies the shared last turn again, whichever posture made it.
  virtual void RepeatRotation();
  virtual void MoveRight(float distance);
  virtual void MoveUp(float distance);
  virtual void MoveForward(float distance);
  virtual void Translate(float x, float y, float z);
  virtual void ClearPosition() { SetPosition(0, 0, 0); }
  // Scale back to 1; rotation and position kept.
  virtual void RemoveScale();
  // Rotation back to identity; scale and position kept.
  virtual void ClearRotation();

  static const Matrix& LastTurn() { return lastTurn_; }
  // The last turn as at process start.
  static void ResetLastTurn() { lastTurn_ = Matrix{}; }

 protected:
  // Called after every change of the matrix, whichever operation made it (the world's index of
  // object bounds listens here).
  virtual void Changed() {}

 private:
  void Store(const Matrix& m) {
    matrix_ = m;
    Changed();
  }

  Matrix matrix_;
  static Matrix lastTurn_;
};
