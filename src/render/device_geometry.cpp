/*
 * Converts points between screen and world, reading the device's viewport, projection and view
 * afresh on each call.
 */
#include "render/device_geometry.h"

Vector3 ScreenToWorld(const IGraphicsDevice& device, const Vector3& screen) {
  return Vec3Unproject(screen, device.GetViewport(), device.GetTransform(TransformType::Projection),
                       device.GetTransform(TransformType::View), Matrix{});
}

Vector3 WorldToScreen(const IGraphicsDevice& device, const Vector3& world) {
  const Matrix& view = device.GetTransform(TransformType::View);
  Vector3 screen =
      Vec3Project(world, device.GetViewport(), device.GetTransform(TransformType::Projection), view, Matrix{});
  // A point behind the eye can still project to plausible coordinates, so view-space z decides;
  // screen y and z stay as projected.
  if (Vec3TransformCoord(world, view).z < 0.0f) screen.x = kBehindCamera;
  return screen;
}
