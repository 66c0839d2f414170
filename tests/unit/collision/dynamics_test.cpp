// Dynamics: gravity and damping, the speed clamp after every change, the contact response.
#include <gtest/gtest.h>

#include "collision/dynamics.h"
#include "vector_support.h"

namespace {

using testing_support::ExpectVec;

// Each step takes gravity off y and multiplies x and z by 0.7, so (1, 0, 0) becomes (0.7, -0.01,
// 0).
TEST(Dynamics, StepPullsDownAndDampsOnlyTheHorizontalSpeed) {
  CDynamics dynamics(0.01f, 5.0f);
  dynamics.SetVelocity(1, 0, 0);
  dynamics.Step();
  ExpectVec(dynamics.GetVelocity(), {0.7f, -0.01f, 0}, 1e-6f);
  // Damping on y as well would leave about 1.4 here instead of 1.99.
  dynamics.SetVelocity(0, 2, 1);
  dynamics.Step();
  ExpectVec(dynamics.GetVelocity(), {0, 1.99f, 0.7f}, 1e-6f);
}

TEST(Dynamics, EveryChangeEndsWithTheSpeedClamp) {
  struct Case {
    const char* what;
    void (*change)(CDynamics&);
  };
  const Case cases[] = {
      {"SetVelocity", [](CDynamics& d) { d.SetVelocity(3, 4, 0); }},
      {"AddVelocity", [](CDynamics& d) { d.AddVelocity(3, 4, 0); }},
      {"SetVelocityY", [](CDynamics& d) { d.SetVelocityY(5); }},
      {"AddVelocityY", [](CDynamics& d) { d.AddVelocityY(5); }},
  };
  for (const Case& c : cases) {
    CDynamics dynamics(0.0f, 0.5f);
    c.change(dynamics);
    // The clamped length sits 0.001 under the limit of 0.5; direction differs between cases, so
    // only length is compared.
    EXPECT_NEAR(Vec3Length(dynamics.GetVelocity()), 0.499f, 1e-6f) << c.what;
  }
  CDynamics dynamics(0.0f, 0.5f);
  // Length 5 shrinks to 0.499 while the 3:4 direction is kept.
  dynamics.SetVelocity(3, 4, 0);
  ExpectVec(dynamics.GetVelocity(), {0.499f * 0.6f, 0.499f * 0.8f, 0}, 1e-6f);
}

TEST(Dynamics, ALimitOfNoLengthAllowsNoSpeedInsteadOfReversingIt) {
  CDynamics dynamics(0.01f, 0.0f);
  // Taking the 0.001 margin from a zero limit gives -0.001, and scaling to that length would flip
  // the vector.
  dynamics.SetVelocity(0.2f, 0, 0);
  ExpectVec(dynamics.GetVelocity(), {0, 0, 0}, 1e-6f);
  // Gravity's pull must be clamped away too.
  dynamics.Step();
  ExpectVec(dynamics.GetVelocity(), {0, 0, 0}, 1e-6f);
}

TEST(Dynamics, AContactKeepsHalfTheSlideAndBouncesThirtyPercent) {
  CDynamics floor(0.01f, 5.0f);
  floor.SetVelocity(0, -0.2f, 0);
  floor.RespondToContact({0, 1, 0});
  ExpectVec(floor.GetVelocity(), {0, 0.06f, 0}, 1e-6f);

  CDynamics wall(0.01f, 5.0f);
  // The 0.2 going into the wall returns as 0.3 * 0.2 = 0.06, and the 0.2 along it halves to 0.1.
  wall.SetVelocity(-0.2f, 0, 0.2f);
  wall.RespondToContact({1, 0, 0});
  ExpectVec(wall.GetVelocity(), {0.06f, 0, 0.1f}, 1e-6f);

  // Moving away from or along the surface changes nothing.
  CDynamics away(0.01f, 5.0f);
  away.SetVelocity(0.3f, 0.2f, 0);
  away.RespondToContact({0, 1, 0});
  // The dot product with this normal is exactly 0, the boundary case.
  away.RespondToContact({0, 0, 1});
  ExpectVec(away.GetVelocity(), {0.3f, 0.2f, 0}, 1e-6f);
}

}  // namespace
