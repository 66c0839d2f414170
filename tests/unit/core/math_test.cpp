#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/math.h"

// Expected values are worked out by hand or with textbook formulas (column-vector Rodrigues,
// transposed into the row-vector layout), never with the functions under test.

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool Near(float actual, float expected, float relative = 1e-5f) {
  return std::fabs(actual - expected) <= relative * std::fmax(1.0f, std::fabs(expected));
}

std::string Show(const Matrix& m) {
  std::string s;
  for (const auto& row : m.m) {
    s += "\n";
    for (float v : row) s += std::to_string(v) + " ";
  }
  return s;
}

// Compares every element; rows that a case leaves out must be those of the identity.
void ExpectMatrix(const Matrix& actual, const Matrix& expected, float relative = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_TRUE(Near(actual.m[i][j], expected.m[i][j], relative))
          << "element [" << i << "][" << j << "]: " << actual.m[i][j] << " expected "
          << expected.m[i][j] << Show(actual);
    }
  }
}

void ExpectVector(const Vector3& actual, const Vector3& expected, float relative = 1e-5f) {
  EXPECT_TRUE(Near(actual.x, expected.x, relative) && Near(actual.y, expected.y, relative) &&
              Near(actual.z, expected.z, relative))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

void ExpectQuaternion(const Quaternion& actual, const Quaternion& expected) {
  EXPECT_TRUE(Near(actual.x, expected.x) && Near(actual.y, expected.y) &&
              Near(actual.z, expected.z) && Near(actual.w, expected.w))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
      << ") expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
      << expected.w << ")";
}

Matrix Rotation3(const float r[3][3]) {
  Matrix m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
  }
  return m;
}

}  // namespace

TEST(MathMatrix, ProductAppliesLeftOperandFirst) {
  const Matrix moveThenTurn = MatrixTranslation(1, 0, 0) * MatrixRotationZ(kPi / 2);
  const Matrix turnThenMove = MatrixRotationZ(kPi / 2) * MatrixTranslation(1, 0, 0);
  ExpectVector(Vec3TransformCoord({0, 0, 0}, moveThenTurn), {0, 1, 0});
  ExpectVector(Vec3TransformCoord({0, 0, 0}, turnThenMove), {1, 0, 0});
  ExpectVector(Vec3TransformCoord({0, 1, 0}, turnThenMove), {0, 0, 0});
}

TEST(MathMatrix, LookAtLeftHanded) {
  // Eye (0,3,-8) looking at the origin: z = (0,-3,8)/sqrt(73), x = (1,0,0), y = (0,8,3)/sqrt(73);
  // the origin ends sqrt(73) in front of the eye.
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  ExpectMatrix(view, {{{1, 0, 0, 0},
                       {0, 0.93632918f, -0.35112344f, 0},
                       {0, 0.35112344f, 0.93632918f, 0},
                       {0, 0, 8.5440037f, 1}}});
  ExpectVector(Vec3TransformCoord({0, 3, -8}, view), {0, 0, 0});
  // Left-handed: +x of the world stays to the right when looking along +z.
  ExpectVector(Vec3TransformCoord({1, 0, 0}, view), {1, 0, 8.5440037f});
}

TEST(MathMatrix, LookAtDegenerateStaysFinite) {
  // Up parallel to the view direction: the x axis normalises from zero and stays zero.
  const Matrix view = MatrixLookAtLH({0, 0, 0}, {0, 5, 0}, {0, 1, 0});
  for (const auto& row : view.m) {
    for (float v : row) EXPECT_TRUE(std::isfinite(v)) << Show(view);
  }
  EXPECT_EQ(view.m[1][2], 1.0f);
}

TEST(MathMatrix, PerspectiveFovMapsDepthZeroToOne) {
  // cot(pi/8) = 2.4142136; / (640/480) = 1.8106602; 1000/999.9; -0.1*1000/999.9.
  const Matrix proj = MatrixPerspectiveFovLH(kPi / 4, 640.0f / 480.0f, 0.1f, 1000.0f);
  ExpectMatrix(proj, {{{1.8106602f, 0, 0, 0},
                       {0, 2.4142136f, 0, 0},
                       {0, 0, 1.00010001f, 1},
                       {0, 0, -0.100010001f, 0}}});
  EXPECT_TRUE(Near(Vec3TransformCoord({0, 0, 0.1f}, proj).z, 0.0f));
  EXPECT_TRUE(Near(Vec3TransformCoord({0, 0, 1000.0f}, proj).z, 1.0f));
}

TEST(MathMatrix, Orthographic) {
  ExpectMatrix(MatrixOrthoLH(640, 480, 1, 100), {{{0.003125f, 0, 0, 0},
                                                  {0, 0.0041666667f, 0, 0},
                                                  {0, 0, 0.01010101f, 0},
                                                  {0, 0, -0.01010101f, 1}}});
  // A screen-like box: left 0, right 640, bottom 480, top 0 (y grows downwards).
  const Matrix screen = MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1);
  ExpectMatrix(screen, {{{0.003125f, 0, 0, 0},
                         {0, -0.0041666667f, 0, 0},
                         {0, 0, 1, 0},
                         {-1, 1, 0, 1}}});
  ExpectVector(Vec3TransformCoord({0, 0, 0}, screen), {-1, 1, 0});
  ExpectVector(Vec3TransformCoord({640, 480, 1}, screen), {1, -1, 1});
  ExpectVector(Vec3TransformCoord({160, 360, 0.5f}, screen), {-0.5f, -0.5f, 0.5f});
}

TEST(MathMatrix, AxisRotations) {
  struct Case {
    const char* name;
    Matrix m;
    Vector3 in, out;
  };
  const Case cases[] = {
      {"Y 90 turns x to -z", MatrixRotationY(kPi / 2), {1, 0, 0}, {0, 0, -1}},
      {"Y 90 turns z to x", MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
      {"X 90 turns y to z", MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {"Z 90 turns x to y", MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
      {"axis Y 90 as RotationY", MatrixRotationAxis({0, 1, 0}, kPi / 2), {1, 0, 0}, {0, 0, -1}},
      {"axis Y 90 as RotationY", MatrixRotationAxis({0, 1, 0}, kPi / 2), {0, 0, 1}, {1, 0, 0}},
      // A non-unit axis is normalised: 120 degrees about (1,1,1) permutes the axes cyclically.
      {"axis (2,2,2) 120", MatrixRotationAxis({2, 2, 2}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
      {"axis (2,2,2) 120", MatrixRotationAxis({2, 2, 2}, 2 * kPi / 3), {0, 1, 0}, {0, 0, 1}},
      {"axis (0,-5,0) 90", MatrixRotationAxis({0, -5, 0}, kPi / 2), {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVector(Vec3TransformCoord(c.in, c.m), c.out);
    ExpectVector(Vec3TransformNormal(c.in, c.m), c.out);
  }
}

TEST(MathMatrix, RotationAxisGeneralLayout) {
  const float expected[3][3] = {{0.76484219f, 0.51537415f, -0.38653061f},
                                {-0.51537415f, 0.849499f, 0.11287575f},
                                {0.38653061f, 0.11287575f, 0.91534319f}};
  ExpectMatrix(MatrixRotationAxis({0, 3, 4}, 0.7f), Rotation3(expected));
  // The quaternion path builds the same matrix.
  ExpectMatrix(MatrixRotationQuaternion(QuaternionRotationAxis({0, 3, 4}, 0.7f)),
               Rotation3(expected));
}

TEST(MathMatrix, YawPitchRollRollsFirstThenPitchesThenYaws) {
  // Roll 90 takes x to y, pitch 90 then takes y to z; the other order would leave y.
  ExpectVector(Vec3TransformNormal({1, 0, 0}, MatrixRotationYawPitchRoll(0, kPi / 2, kPi / 2)),
               {0, 0, 1});
  // Pitch 90 takes z to -y, yaw leaves y alone.
  ExpectVector(Vec3TransformNormal({0, 0, 1}, MatrixRotationYawPitchRoll(kPi / 2, kPi / 2, 0)),
               {0, -1, 0});
  const float expected[3][3] = {{0.82195437f, 0.56535421f, 0.069033568f},
                                {-0.50708187f, 0.67121217f, 0.54068679f},
                                {0.25934338f, -0.47942554f, 0.83838664f}};
  ExpectMatrix(MatrixRotationYawPitchRoll(0.3f, 0.5f, 0.7f), Rotation3(expected));
}

TEST(MathMatrix, InverseOfAffineMatrix) {
  // scaling(2,4,0.5) x rotation Z 90 x translation(3,-1,5); the inverse undoes the steps in
  // reverse order and the determinant is the product of the scales.
  const Matrix m = MatrixScaling(2, 4, 0.5f) * MatrixRotationZ(kPi / 2) * MatrixTranslation(3, -1, 5);
  Matrix inverse;
  float determinant = 0;
  ASSERT_TRUE(MatrixInverse(m, &inverse, &determinant));
  EXPECT_TRUE(Near(determinant, 4.0f));
  ExpectMatrix(inverse, {{{0, -0.25f, 0, 0}, {0.5f, 0, 0, 0}, {0, 0, 2, 0}, {0.5f, 0.75f, -10, 1}}});

  // A dense matrix, worked out with exact fractions (det 166).
  const Matrix dense{{{2, 1, -1, 3}, {1, 3, 2, 1}, {5, 1, 4, 2}, {3, -2, 1, 5}}};
  ASSERT_TRUE(MatrixInverse(dense, &inverse, &determinant));
  EXPECT_TRUE(Near(determinant, 166.0f));
  ExpectMatrix(inverse, {{{0.27108434f, -0.3253012f, 0.28313253f, -0.21084337f},
                          {0.1626506f, 0.20481928f, -0.030120482f, -0.12650602f},
                          {-0.36746988f, 0.24096386f, -0.0060240964f, 0.1746988f},
                          {-0.024096386f, 0.22891566f, -0.18072289f, 0.24096386f}}});

  // In place, and for a matrix with a full fourth column (a projection).
  Matrix proj = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0}) *
                MatrixPerspectiveFovLH(kPi / 4, 1.5f, 1, 100);
  const Matrix original = proj;
  ASSERT_TRUE(MatrixInverse(proj, &proj));
  ExpectMatrix(original * proj, MatrixIdentity());
}

TEST(MathMatrix, InverseOfSingularMatrixFails) {
  Matrix dependentRows;
  const float rows[4][4] = {{1, 2, 0.5f, 0}, {0.25f, -1, 3, 0}, {1.25f, 1, 3.5f, 0}, {7, 8, 9, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) dependentRows.m[i][j] = rows[i][j];
  }
  // Row 2 is exactly half of row 0, yet the rounded products leave a determinant of about 1e-15.
  Matrix halvedRow{{{-1.88243878f, 1.01847649f, 0.23290062f, -1.12035894f},
                    {-0.672535419f, -0.619395256f, 2.0778656f, 1.11131716f},
                    {0, 0, 0, 0},
                    {-0.926635742f, 2.61323452f, -0.484832764f, 0.147289038f}}};
  for (int j = 0; j < 4; ++j) halvedRow.m[2][j] = halvedRow.m[0][j] * 0.5f;
  const Matrix cases[] = {
      MatrixScaling(1, 0, 1),
      halvedRow,
      MatrixRotationX(0.4f) * MatrixScaling(1, 1, 0) * MatrixTranslation(5, 6, 7),
      dependentRows,
      Matrix{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      Matrix{{{NAN, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
  };
  for (const Matrix& m : cases) {
    const Matrix untouched = MatrixTranslation(9, 9, 9);
    Matrix out = untouched;
    EXPECT_FALSE(MatrixInverse(m, &out)) << Show(m);
    EXPECT_TRUE(out == untouched);
  }
  float determinant = 1;
  EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), nullptr, &determinant));
  EXPECT_EQ(determinant, 0.0f);
}

TEST(MathVector, TransformCoordDividesByW) {
  Matrix m;  // w = z, as in a perspective projection
  m.m[2][3] = 1;
  m.m[3][3] = 0;
  m.m[3][0] = 4;
  ExpectVector(Vec3TransformCoord({2, 4, 8}, m), {0.75f, 0.5f, 1});
  const Vector4 h = Vec3Transform({2, 4, 8}, m);
  EXPECT_TRUE(Near(h.x, 6) && Near(h.y, 4) && Near(h.z, 8) && Near(h.w, 8));
  // The normal transform ignores the fourth row and column.
  ExpectVector(Vec3TransformNormal({2, 4, 8}, m), {2, 4, 8});
  // w = 0 (a point at infinity, or an all-zero skin matrix) stays finite.
  ExpectVector(Vec3TransformCoord({2, 4, 0}, m), {6, 4, 0});
  ExpectVector(Vec3TransformCoord({2, 4, 8}, Matrix{{{0}}}), {0, 0, 0});
}

TEST(MathVector, BasicOperations) {
  ExpectVector(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectVector(Vec3Normalize({3, 0, -4}), {0.6f, 0, -0.8f});
  ExpectVector(Vec3Normalize({0, 0, 0}), {0, 0, 0});
  ExpectVector(Vec3Lerp({1, 2, 3}, {3, 6, -1}, 0.25f), {1.5f, 3, 2});
  EXPECT_FLOAT_EQ(Vec3Length({2, 3, 6}), 7);
}

TEST(MathVector, ProjectAndUnprojectWithViewportOrigin) {
  const Viewport vp{10, 20, 300, 200, 0, 1};
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix proj = MatrixPerspectiveFovLH(kPi / 4, 1.5f, 1, 100);
  const Matrix world = MatrixIdentity();
  struct Case {
    Vector3 point, screen;
  };
  // The looked-at origin lands on the centre of the viewport (160, 120), not of the screen.
  const Case cases[] = {
      {{0, 0, 0}, {160, 120, 0.89187763f}},
      {{1, 0, 0}, {188.25623f, 120, 0.89187763f}},
      {{2, 1.5f, 3}, {204.59903f, 65.190827f, 0.9168004f}},
  };
  for (const Case& c : cases) {
    ExpectVector(Vec3Project(c.point, vp, proj, view, world), c.screen);
    ExpectVector(Vec3Unproject(c.screen, vp, proj, view, world), c.point, 2e-5f);
  }
  // The world matrix is applied first.
  ExpectVector(Vec3Project({-1, 0, 0}, vp, proj, view, MatrixTranslation(2, 0, 0)),
               {188.25623f, 120, 0.89187763f});
  // Depth 0 and 1 of the viewport centre are the points on the near and far planes.
  ExpectVector(Vec3Unproject({160, 120, 0}, vp, proj, view, world), {0, 2.6488766f, -7.0636708f});
  ExpectVector(Vec3Unproject({160, 120, 1}, vp, proj, view, world), {0, -32.112344f, 85.632918f},
               1e-4f);
  // A depth range other than 0..1.
  const Viewport narrow{10, 20, 300, 200, 0.5f, 1};
  ExpectVector(Vec3Project({0, 0, 0}, narrow, proj, view, world), {160, 120, 0.94593882f});
}

TEST(MathVector, UnprojectDegenerateInputsStayFinite) {
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix proj = MatrixPerspectiveFovLH(kPi / 4, 1.5f, 1, 100);
  ExpectVector(Vec3Unproject({5, 5, 0.5f}, {0, 0, 300, 200, 0, 1}, MatrixScaling(1, 1, 0), view,
                             MatrixIdentity()),
               {0, 0, 0});
  // An empty viewport reads as its centre on the near plane.
  ExpectVector(Vec3Unproject({5, 5, 0.5f}, {10, 20, 0, 0, 0.5f, 0.5f}, proj, view, MatrixIdentity()),
               {0, 2.6488766f, -7.0636708f});
}

TEST(MathQuaternion, FromRotationMatrixInEachBranch) {
  struct Case {
    const char* branch;
    Vector3 axis;
    float angle;
    Quaternion expected;  // (axis sin(a/2), cos(a/2)), sign fixed by the branch's positive part
  };
  const Case cases[] = {
      {"trace", {0, 1, 0}, 0.6f, {0, 0.29552021f, 0, 0.95533649f}},
      {"trace", {1, 2, 3}, 1.0f, {0.12813186f, 0.25626373f, 0.38439559f, 0.87758256f}},
      {"x largest", {1, 0, 0}, 3.0f, {0.99749499f, 0, 0, 0.0707372f}},
      {"x largest", {3, 1, 0.5f}, 2.8f, {0.92340835f, 0.30780278f, 0.15390139f, 0.16996714f}},
      {"x largest, w negative", {1, 0, 0}, -3.0f, {0.99749499f, 0, 0, -0.0707372f}},
      {"y largest", {0, 1, 0}, 3.0f, {0, 0.99749499f, 0, 0.0707372f}},
      {"y largest", {0.5f, 3, 1}, 2.8f, {0.15390139f, 0.92340835f, 0.30780278f, 0.16996714f}},
      {"z largest", {0, 0, 1}, 3.0f, {0, 0, 0.99749499f, 0.0707372f}},
      {"z largest", {1, 0.5f, 3}, 2.8f, {0.30780278f, 0.15390139f, 0.92340835f, 0.16996714f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    ExpectQuaternion(QuaternionRotationMatrix(MatrixRotationAxis(c.axis, c.angle)), c.expected);
  }
  // A half turn has trace -1 and picks the branch of the largest diagonal element.
  ExpectQuaternion(QuaternionRotationMatrix(MatrixScaling(-1, 1, -1)), {0, 1, 0, 0});
  ExpectQuaternion(QuaternionRotationMatrix(MatrixIdentity()), {0, 0, 0, 1});
}

TEST(MathQuaternion, AxisAndNormalize) {
  ExpectQuaternion(QuaternionRotationAxis({0, 4, 0}, kPi / 2), {0, 0.70710678f, 0, 0.70710678f});
  ExpectQuaternion(QuaternionNormalize({1, 2, 2, 4}), {0.2f, 0.4f, 0.4f, 0.8f});
  ExpectQuaternion(QuaternionNormalize({0, 0, 0, 0}), {0, 0, 0, 0});
  // Quaternion (0, sin 45, 0, cos 45) is the D3DX rotation about Y by 90 degrees.
  ExpectVector(Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion({0, 0.70710678f, 0, 0.70710678f})),
               {0, 0, -1});
}

TEST(MathQuaternion, Slerp) {
  const Quaternion identity{0, 0, 0, 1};
  const Quaternion quarterTurnY{0, 0.70710678f, 0, 0.70710678f};
  const Quaternion negatedQuarterTurnY{0, -0.70710678f, 0, -0.70710678f};
  struct Case {
    const char* name;
    Quaternion a, b;
    float t;
    Quaternion expected;
  };
  const Case cases[] = {
      {"halfway is 45 degrees", identity, quarterTurnY, 0.5f, {0, 0.38268343f, 0, 0.92387953f}},
      {"a quarter is 22.5 degrees", identity, quarterTurnY, 0.25f, {0, 0.19509032f, 0, 0.98078528f}},
      {"start", identity, quarterTurnY, 0, identity},
      {"end", identity, quarterTurnY, 1, quarterTurnY},
      // The negated end is the same rotation: the shorter arc gives the same halfway point.
      {"negative dot", identity, negatedQuarterTurnY, 0.5f, {0, 0.38268343f, 0, 0.92387953f}},
      {"negative dot, end", identity, negatedQuarterTurnY, 1, quarterTurnY},
      // Equal and opposite ends take the linear branch instead of dividing by sin 0.
      {"equal ends", quarterTurnY, quarterTurnY, 0.3f, quarterTurnY},
      {"opposite ends", identity, {0, 0, 0, -1}, 0.7f, identity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectQuaternion(QuaternionSlerp(c.a, c.b, c.t), c.expected);
  }
}
