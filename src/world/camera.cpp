#include "world/camera.h"

#include <cmath>

#include "data/config.h"
#include "platform/graphics_device.h"
#include "render/shader.h"
#include "world/motion_object.h"
#include "world/object.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// Single precision throughout, constants included: the angles feed the player's turn and a
// double conversion would let a heading of 90 degrees come out as 89.99999 and truncate to 89.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

platform::Point ClientCentre(const IWorldShell& shell) {
  return {shell.ScreenWidth() / 2, shell.ScreenHeight() / 2};
}

// The device may be missing (tests, a failed device): the camera then only keeps its numbers.
void SetView(CWorld& world, const Vector3& eye, const Vector3& lookAt) {
  IGraphicsDevice* device = world.Shell().GetDevice();
  if (device == nullptr) return;
  device->SetTransform(TransformType::View, MatrixLookAtLH(eye, lookAt, Vector3{0.0f, 1.0f, 0.0f}));
}

}  // namespace

Vector3 SphericalOffset(float radius, float thetaDegrees, float phiDegrees) {
  const float theta = thetaDegrees * kDegreesToRadians;
  const float phi = phiDegrees * kDegreesToRadians;
  return {radius * std::cos(phi) * std::cos(theta), radius * std::sin(phi),
          radius * std::cos(phi) * std::sin(theta)};
}

void CPlayerCameraEx::Update(CWorld& world, IObject* target) {
  if (target == nullptr) return;
  IWorldShell& shell = world.Shell();
  const CConfigDB& config = GetConfig();

  if (shell.KeyHold('E') == 1) firstPerson = !firstPerson;

  const platform::Point centre = ClientCentre(shell);
  const platform::Point pointer = shell.GetPointer();
  const int dx = centre.x - pointer.x;
  const int dy = pointer.y - centre.y;
  shell.SetPointer(centre);

  target->Yaw(config.cameraThetaRotationSpeedCoefficient * static_cast<float>(dx));

  const Matrix rotation = target->GetRotationMatrix();
  radius = firstPerson ? config.fpsCameraRadius : config.tpsCameraRadius;
  const Vector3 at = Vec3TransformCoord(firstPerson ? config.fpsCameraAtPos : config.tpsCameraAtPos, rotation);

  const Vector3 front = target->GetFront();
  theta = std::atan2(-front.z, -front.x) * kRadiansToDegrees;

  phi += config.cameraPhiRotationSpeedCoefficient * static_cast<float>(dy);
  const float phiMax = static_cast<float>(config.cameraPhiAngleRange.max);
  const float phiMin = static_cast<float>(config.cameraPhiAngleRange.min);
  if (phi > phiMax) phi = phiMax;
  if (phi < phiMin) phi = phiMin;

  Vector3 newEye = at + SphericalOffset(radius, theta, phi);

  // The player is the probe's source: its own capsule would otherwise stop the segment inside
  // its head and the eye would sit at the look-at point.
  Player& player = world.RequirePlayer();
  CShapeInfo probe;
  probe.source = &player;
  probe.position = at;
  probe.axis = newEye - at;
  if (world.AnyCameraHit(probe)) newEye = at + probe.axis;

  // An eye on the look-at point has no direction to look in; the last valid view stays.
  if (Vec3LengthSq(newEye - at) <= 1e-12f) return;

  eye = newEye;
  lookAt = at;
  SetView(world, eye, lookAt);
  ShaderMgr::Get().SetEyePosition(eye);
}

void CPolarCoordinatesCamera::Start() {
  radius = 5.0f;
  angle = 0;
  phi = 45;
}

void CPolarCoordinatesCamera::Update(CWorld& world, IObject* target) {
  if (target == nullptr) return;
  angle += 1;
  const Vector3 offset = SphericalOffset(radius, static_cast<float>(angle), static_cast<float>(phi));
  lookAt = target->GetPosition() + Vector3{0.0f, 1.0f, 0.0f};
  eye = lookAt + offset;
  SetView(world, eye, lookAt);
}

void CWorld::SetCameraTarget(IObject* target) {
  cameraTarget_ = target;
  playerCamera_.radius = GetConfig().tpsCameraRadius;
  playerCamera_.phi = 30.0f;
  shell_.SetPointer(ClientCentre(shell_));
  playerCamera_.Update(*this, target);
}
