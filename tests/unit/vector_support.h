#pragma once
// Comparisons of vectors and matrices within an absolute tolerance, element by element, so that
// a failure names the element that is off.

#include <gtest/gtest.h>

#include "core/math.h"

namespace testing_support {

inline void ExpectVec(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrix(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "[" << i << "][" << j << "]";
    }
  }
}

}  // namespace testing_support
