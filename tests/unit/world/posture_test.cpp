// Postures: the fresh identity, turns about the own position and the shared last turn, the
// heading operations that are not inverse to each other, scale handling, the text form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "world/posture.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectMatrix;
using testing_support::ExpectVec;

TEST(Posture, AFreshPostureIsTheIdentity) {
  CPosture p;
  // A tolerance of 0 asks for exact values, which is possible because no trigonometry has touched
  // the matrix yet.
  ExpectMatrix(p.GetWorldMatrix(), Matrix{}, 0);
  ExpectVec(p.GetPosition(), {0, 0, 0}, 0);
  ExpectVec(p.GetRight(), {1, 0, 0}, 0);
  ExpectVec(p.GetUp(), {0, 1, 0}, 0);
  ExpectVec(p.GetFront(), {0, 0, 1}, 0);
  EXPECT_NEAR(p.GetAngleY(), 90.0f, 1e-5f);
}

TEST(Posture, SetAngleYAndGetAngleYDifferByNinetyDegrees) {
  for (int d : {0, 30, 90, -45}) {
    CPosture p;
    p.SetAngleY(d);
    const float r = static_cast<float>(d) * 0.017453292f;
    ExpectVec(p.GetFront(), {-std::sin(r), 0, std::cos(r)});
    // The angle read back is that of the front vector in the x-z plane, measured from +x. For 30
    // the front is (-0.5, 0, 0.866), which reads as 120, so passing GetAngleY's result to
    // SetAngleY would turn the posture by another 90 degrees.
    EXPECT_NEAR(p.GetAngleY(), std::atan2(std::cos(r), -std::sin(r)) * 57.295776f, 1e-3f) << d;
  }
}

TEST(Posture, SetScaleKeepsHeadingAndPosition) {
  CPosture p;
  p.SetPosition(1, 2, 3);
  p.SetAngleY(30);
  const Vector3 front = p.GetFront();
  p.SetScale(2);
  ExpectVec(p.GetFront(), front);
  ExpectVec(p.GetPosition(), {1, 2, 3}, 0);
  EXPECT_NEAR(Vec3Length(p.GetRight()), 1.0f, 1e-6f);
  const Matrix m = p.GetWorldMatrix();
  // Row 0 of the world matrix is the right axis with its scale still in it, hence length 2, while
  // GetRight above returns it at unit length.
  EXPECT_NEAR(Vec3Length({m.m[0][0], m.m[0][1], m.m[0][2]}), 2.0f, 1e-5f);
  // SetScaleVector replaces the scale rather than multiplying it.
  p.SetScaleVector(3, 3, 3);
  EXPECT_NEAR(Vec3Length({p.GetWorldMatrix().m[2][0], p.GetWorldMatrix().m[2][1], p.GetWorldMatrix().m[2][2]}), 3.0f,
              1e-5f);
}

TEST(Posture, TurnsHappenAboutTheOwnPositionAndRepeatTheSharedLastTurn) {
  CPosture twice, repeated;
  twice.SetPosition(4, 0, -2);
  repeated.SetPosition(4, 0, -2);
  twice.Yaw(90);
  twice.Yaw(90);
  repeated.Yaw(90);
  repeated.RepeatRotation();
  ExpectMatrix(twice.GetWorldMatrix(), repeated.GetWorldMatrix());
  // The position lies away from the origin, so a turn about the world origin would have moved it.
  ExpectVec(twice.GetPosition(), {4, 0, -2});
  ExpectVec(twice.GetFront(), {0, 0, -1});
  // Positive degrees turn in the negative sense of the axis rotation: front (0,0,1) -> (-1,0,0).
  CPosture one;
  one.Yaw(90);
  ExpectVec(one.GetFront(), {-1, 0, 0});

  // The last turn belongs to the class: another posture's turn is what RepeatRotation applies.
  CPosture a, b;
  // Both postures have to exist before this turn, because constructing one resets the shared last
  // turn.
  a.Pitch(30);
  b.RepeatRotation();
  ExpectMatrix(b.GetWorldMatrix(), a.GetWorldMatrix());
  // Constructing any posture resets it.
  CPosture c;
  // The last turn is now the identity, so b keeps its single pitch of 30 degrees and still equals
  // a.
  b.RepeatRotation();
  ExpectMatrix(b.GetWorldMatrix(), a.GetWorldMatrix());
  ExpectMatrix(CPosture::LastTurn(), Matrix{}, 0);
}

TEST(Posture, MovesUseUnitAxesWhateverTheScale) {
  CPosture p;
  p.SetScale(3);
  p.MoveForward(1);
  // At scale 3 a step of 1 still ends at z = 1, not 3.
  ExpectVec(p.GetPosition(), {0, 0, 1});
  p.MoveRight(2);
  p.MoveUp(-1);
  ExpectVec(p.GetPosition(), {2, -1, 1});
  p.Move(1, 1, 1);
  p.Translate(1, 0, 0);
  // From (2,-1,1), Move leads to (3,0,2) and Translate adds 1 in x. The posture is not turned, so
  // its own axes and the world axes agree here.
  ExpectVec(p.GetPosition(), {4, 0, 2});
  p.ClearPosition();
  ExpectVec(p.GetPosition(), {0, 0, 0}, 0);
}

TEST(Posture, RotationOperationsAndScale) {
  CPosture p;
  p.SetPosition(1, 2, 3);
  p.SetScale(2);
  p.SetRotation({0, 0.70710678f, 0, 0.70710678f});
  // SetRotation drops the scale of 2 set just before, so the row has length 1 again; the position
  // stays.
  EXPECT_NEAR(Vec3Length({p.GetWorldMatrix().m[0][0], p.GetWorldMatrix().m[0][1], p.GetWorldMatrix().m[0][2]}), 1.0f,
              1e-5f);
  ExpectVec(p.GetPosition(), {1, 2, 3}, 0);

  // Set again because SetRotation removed it; ClearRotation and SetRotationMatrix below both keep
  // it.
  p.SetScale(2);
  p.ClearRotation();
  ExpectMatrix(p.GetWorldMatrix(), MatrixScaling(2, 2, 2) * MatrixTranslation(1, 2, 3));
  p.SetRotationMatrix(MatrixRotationY(0.3f));
  // The factors apply from left to right: scale, then rotation, then translation. Another order
  // would scale or turn the position as well.
  ExpectMatrix(p.GetWorldMatrix(), MatrixScaling(2, 2, 2) * MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3));
  p.RemoveScale();
  ExpectMatrix(p.GetWorldMatrix(), MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3));
  p.MultiplyScale(1, 2, 1);
  // A turn about y leaves row 1 at (0,1,0), so the y scale can be read directly from this element.
  EXPECT_NEAR(p.GetWorldMatrix().m[1][1], 2.0f, 1e-6f);

  CPosture s;
  s.Set({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2});
  ExpectMatrix(s.GetWorldMatrix(), MatrixScaling(2, 2, 2) * MatrixTranslation(1, 2, 3));
}

TEST(Posture, WriteTextGivesPositionQuaternionAndScale) {
  CPosture p;
  p.Set({1, 2.5f, -3}, {0, 0, 0, 1}, {2, 2, 2});
  EXPECT_EQ(p.Text(),
            "pos=1.000000,2.500000,-3.000000\n"
            "angle=0.000000,0.000000,0.000000,1.000000\n"
            "scale=2.000000,2.000000,2.000000\n");
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  p.WriteText(file);
  // Compares only the length of what was written. The temporary file is opened in binary mode, so
  // newlines are not expanded and the sizes can match.
  EXPECT_EQ(std::ftell(file), static_cast<long>(p.Text().size()));
  std::fclose(file);
}

}  // namespace
