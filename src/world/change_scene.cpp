/*
 * Keeps the pending scene change in one global slot that posting, reading and resetting all share.
 */
#include "world/change_scene.h"

#include "core/process_state.h"

namespace {

ChangeScene g_changeScene;

// Defined after g_changeScene, so the slot is constructed before its reset is registered.
const ProcessStateReset kChangeSceneReset("scene change request", ResetStage::World, [] { g_changeScene.Reset(); });

}  // namespace

void ChangeScene::Reset() {
  requested = false;
  sceneName.clear();
  position = Vector3{0, 0, 0};
  angle = 0;
}

// Overwrites all four fields, so nothing of an earlier request survives.
void ChangeScene::Request(const std::string& sceneNameIn, const Vector3& positionIn, std::int32_t angleIn) {
  requested = true;
  sceneName = sceneNameIn;
  position = positionIn;
  angle = angleIn;
}

ChangeScene& GetChangeScene() { return g_changeScene; }
