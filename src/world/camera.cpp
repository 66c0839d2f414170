// TEMPORARY stand-in so that the world links before the cameras arrive; dropped at merge.
#include "world/camera.h"

#include "world/world_list.h"

Vector3 SphericalOffset(float, float, float) { return {}; }

void CPlayerCameraEx::Update(CWorld&, IObject*) {}

void CPolarCoordinatesCamera::Start() {}

void CPolarCoordinatesCamera::Update(CWorld&, IObject*) {}

void CWorld::SetCameraTarget(IObject* target) { cameraTarget_ = target; }
