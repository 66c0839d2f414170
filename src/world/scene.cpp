/*
 * Holds the current scene's settings and path, and turns single scene-file lines into values. Both
 * parsers split a line into key and value and compare the key with a fixed chain; a line that does
 * not split or matches nothing changes nothing. Changing a light field does not pass it on by
 * itself: ApplyLightSwitches sends what the fields hold at the moment of the call.
 */
#include "world/scene.h"

#include "core/process_state.h"
#include "data/convert.h"
#include "render/shader.h"

namespace {

CSceneSettings g_settings;
std::string g_currentScenePath;

const ProcessStateReset kSceneSettingsReset("scene settings", ResetStage::World, [] { g_settings = CSceneSettings{}; });
const ProcessStateReset kScenePathReset("current scene path", ResetStage::World, [] { g_currentScenePath.clear(); });

}  // namespace

// Repeats the member initialisers of the class. A new setting needs its default in both places, or
// its value carries over from the previous scene.
void CSceneSettings::Reset() {
  entireScene = false;
  ambientLightPower = 0.3f;
  ambientLightEnabled = true;
  diffusedLightEnabled = true;
  bgmId.clear();
  sceneName.clear();
}

void CSceneSettings::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  if (kv.key == "entire_scene") {
    // The object record has a flag under the same key. That one is cleared by Init at each
    // "begin", while this one holds until the key comes again or Reset runs.
    entireScene = ToBool(kv.value);
  } else if (kv.key == "ambient_light_power") {
    ambientLightPower = ToFloat(kv.value);
  } else if (kv.key == "enable_ambient_light") {
    ambientLightEnabled = ToBool(kv.value);
  } else if (kv.key == "enable_diffused_light") {
    diffusedLightEnabled = ToBool(kv.value);
  } else if (kv.key == "bgm_id") {
    bgmId = kv.value;
  } else if (kv.key == "scene_name") {
    sceneName = kv.value;
  }
}

void CSceneSettings::ApplyLightSwitches() const {
  SetAmbientLightEnable(ambientLightEnabled);
  SetDiffusedLightEnable(diffusedLightEnabled);
}

CSceneSettings& GetSceneSettings() { return g_settings; }

const std::string& GetCurrentScenePath() { return g_currentScenePath; }

void SetCurrentScenePath(const std::string& path) { g_currentScenePath = path; }

void ParseSceneObjectLine(const char* line, ObjectInitInfo& info) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& key = kv.key;
  const std::string& value = kv.value;
  if (key == "model_id") {
    info.modelId = value;
  } else if (key == "unique_id") {
    info.uniqueId = value;
  } else if (key == "personal_id") {
    info.personalId = value;
  } else if (key == "script_file_name") {
    info.scriptFileName = value;
  } else if (key == "ai_type") {
    info.aiType = value;
  } else if (key == "pos") {
    ParseVector3(value, info.position);
  } else if (key == "scale") {
    ParseVector3(value, info.scale);
  } else if (key == "angle") {
    Vector4 q{info.angle.x, info.angle.y, info.angle.z, info.angle.w};
    // The parse works on a copy, so a value that fails leaves the old rotation whole.
    if (ParseVector4(value, q)) info.angle = Quaternion{q.x, q.y, q.z, q.w};
    // Cleared whether or not the parse succeeded, so no earlier heading in degrees stays beside
    // the quaternion.
    info.angleY = 0;
  } else if (key == "enable") {
    info.enable = ToBool(value);
  } else if (key == "display") {
    info.display = ToBool(value);
  } else if (key == "enable_light") {
    info.lightEnabled = ToBool(value);
  } else if (key == "light_color") {
    ParseVector4(value, info.lightColor);
  } else if (key == "attn_dist") {
    info.attnDist = ToFloat(value);
  } else if (key == "light_power") {
    info.lightPower = ToFloat(value);
  } else if (key == "entire_scene") {
    info.entireScene = ToBool(value);
  }
}
