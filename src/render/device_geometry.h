#pragma once
// Screen <-> world conversion through a device's viewport, projection and view.

#include "core/geometry.h"
#include "platform/graphics_device.h"

// Screen point (client pixels, z 0 = near plane, 1 = far plane) to world space through the
// device's viewport, projection and view.
Vector3 ScreenToWorld(const IGraphicsDevice& device, const Vector3& screen);
// World point to screen space; a point behind the camera (negative view-space z) gets x = -9999
// so that callers skip it.
Vector3 WorldToScreen(const IGraphicsDevice& device, const Vector3& world);
constexpr float kBehindCamera = -9999.0f;
