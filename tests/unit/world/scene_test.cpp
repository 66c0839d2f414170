// Scene files: the construction record's defaults and the object keys, the scene-wide keys and
// their light switches, the scene-change request.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "render/shader.h"
#include "test_support.h"
#include "world/change_scene.h"
#include "world/object_init_info.h"
#include "world/scene.h"

namespace {

// Every field of a record on one line, so that a case shows all that it changed.
std::string Dump(const ObjectInitInfo& r) {
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "angle=%g,%g,%g,%g pos=%g,%g,%g scale=%g,%g,%g angleY=%d enable=%d display=%d "
                "light_color=%g,%g,%g,%g attn=%g power=%g light=%d",
                r.angle.x, r.angle.y, r.angle.z, r.angle.w, r.position.x, r.position.y, r.position.z, r.scale.x,
                r.scale.y, r.scale.z, r.angleY, r.enable, r.display, r.lightColor.x, r.lightColor.y, r.lightColor.z,
                r.lightColor.w, r.attnDist, r.lightPower, r.lightEnabled);
  return "entire=" + std::to_string(r.entireScene) + " unique=[" + r.uniqueId + "] model=[" + r.modelId +
         "] personal=[" + r.personalId + "] script=[" + r.scriptFileName + "] ai=[" + r.aiType + "] " + numbers;
}

std::string Dump(const CSceneSettings& s) {
  char text[160];
  std::snprintf(text, sizeof text, "entire=%d ambient=%g on=%d diffused=%d", s.entireScene, s.ambientLightPower,
                s.ambientLightEnabled, s.diffusedLightEnabled);
  return std::string(text) + " bgm=[" + s.bgmId + "] name=[" + s.sceneName + "]";
}

TEST(ObjectInitInfo, InitPutsBackEveryDefault) {
  ObjectInitInfo record;
  const std::string defaults =
      "entire=0 unique=[] model=[] personal=[] script=[] ai=[stopper] angle=0,0,0,1 pos=0,0,0 scale=1,1,1 "
      "angleY=0 enable=1 display=1 light_color=1,1,1,1 attn=10 power=1 light=1";
  EXPECT_EQ(Dump(record), defaults);
  record = ObjectInitInfo();
  record.entireScene = true;
  record.uniqueId = record.modelId = record.personalId = record.scriptFileName = record.aiType = "x";
  record.angle = {1, 2, 3, 4};
  record.position = record.scale = {5, 6, 7};
  record.angleY = 90;
  record.enable = record.display = record.lightEnabled = false;
  record.lightColor = {0, 0, 0, 0};
  record.attnDist = record.lightPower = 0;
  record.Init();
  EXPECT_EQ(Dump(record), defaults);
}

struct KeyCase {
  const char* line;
  std::function<void(ObjectInitInfo&)> expect;  // applied to a record that starts as `start`
};

TEST(SceneObjectKeys, EachKeyFillsItsFieldAndNothingElse) {
  ObjectInitInfo start;
  start.angleY = 45;  // as the game start sets it; only `angle` clears it
  start.position = {7, 8, 9};
  const std::vector<KeyCase> cases = {
      {"model_id=DM_Villager\n", [](ObjectInitInfo& r) { r.modelId = "DM_Villager"; }},
      {"unique_id=\x91\xba\x92\xb7\n", [](ObjectInitInfo& r) { r.uniqueId = "\x91\xba\x92\xb7"; }},  // 村長
      {"personal_id=elder", [](ObjectInitInfo& r) { r.personalId = "elder"; }},
      {"script_file_name=elder.txt\n", [](ObjectInitInfo& r) { r.scriptFileName = "elder.txt"; }},
      {"ai_type=walker\n", [](ObjectInitInfo& r) { r.aiType = "walker"; }},
      {"pos=1.5,-2,3e1\n", [](ObjectInitInfo& r) { r.position = {1.5f, -2, 30}; }},
      {"pos=1, 2.25,  3\n", [](ObjectInitInfo& r) { r.position = {1, 2.25f, 3}; }},
      {"pos=1,2\n", [](ObjectInitInfo&) {}},  // a short vector keeps the value held
      {"pos=x,2,y\n", [](ObjectInitInfo& r) { r.position = {0, 2, 0}; }},
      {"scale=2,2,0.5\n", [](ObjectInitInfo& r) { r.scale = {2, 2, 0.5f}; }},
      {"scale=2\n", [](ObjectInitInfo&) {}},
      {"angle=0,0.7071,0,0.7071\n",
       [](ObjectInitInfo& r) {
         r.angle = {0, 0.7071f, 0, 0.7071f};
         r.angleY = 0;
       }},
      {"angle=0,1,0\n", [](ObjectInitInfo& r) { r.angleY = 0; }},  // short: the rotation stays
      {"enable=false\n", [](ObjectInitInfo& r) { r.enable = false; }},
      {"display=True\n", [](ObjectInitInfo& r) { r.display = false; }},
      {"display=true \n", [](ObjectInitInfo& r) { r.display = false; }},
      {"display=true\n", [](ObjectInitInfo&) {}},
      {"enable_light=0\n", [](ObjectInitInfo& r) { r.lightEnabled = false; }},
      {"light_color=1,0.5,0.25,1\n", [](ObjectInitInfo& r) { r.lightColor = {1, 0.5f, 0.25f, 1}; }},
      {"light_color=1,0.5,0.25\n", [](ObjectInitInfo&) {}},
      {"attn_dist=2.5\n", [](ObjectInitInfo& r) { r.attnDist = 2.5f; }},
      {"light_power=  .75x\n", [](ObjectInitInfo& r) { r.lightPower = 0.75f; }},
      {"light_power=inf\n", [](ObjectInitInfo& r) { r.lightPower = 0; }},
      {"entire_scene=true\n", [](ObjectInitInfo& r) { r.entireScene = true; }},
      // Lines that change nothing: spaces around '=', a lone key, an unknown or scene-wide key.
      {"pos = 1,2,3\n", [](ObjectInitInfo&) {}},
      {"pos =1,2,3\n", [](ObjectInitInfo&) {}},
      {"pos\n", [](ObjectInitInfo&) {}},
      {"Model_id=X\n", [](ObjectInitInfo&) {}},
      {"bgm_id=field\n", [](ObjectInitInfo&) {}},
      {"", [](ObjectInitInfo&) {}},
      // Only the first two parts of a line count.
      {"model_id=a=b\n", [](ObjectInitInfo& r) { r.modelId = "a"; }},
  };
  for (const KeyCase& c : cases) {
    ObjectInitInfo parsed = start;
    ParseSceneObjectLine(c.line, parsed);
    ObjectInitInfo expected = start;
    c.expect(expected);
    EXPECT_EQ(Dump(parsed), Dump(expected)) << c.line;
  }
}

struct SettingsCase {
  const char* line;
  std::function<void(CSceneSettings&)> expect;
};

TEST(SceneSettings, SceneWideKeysAndTheirReset) {
  const std::vector<SettingsCase> cases = {
      {"entire_scene=true\n", [](CSceneSettings& s) { s.entireScene = true; }},
      {"ambient_light_power=0.8\n", [](CSceneSettings& s) { s.ambientLightPower = 0.8f; }},
      {"ambient_light_power=abc\n", [](CSceneSettings& s) { s.ambientLightPower = 0; }},
      {"enable_ambient_light=false\n", [](CSceneSettings& s) { s.ambientLightEnabled = false; }},
      {"enable_diffused_light=TRUE\n", [](CSceneSettings& s) { s.diffusedLightEnabled = false; }},
      {"bgm_id=village\n", [](CSceneSettings& s) { s.bgmId = "village"; }},
      {"scene_name=\x91\xba\n", [](CSceneSettings& s) { s.sceneName = "\x91\xba"; }},
      {"bgm_id = village\n", [](CSceneSettings&) {}},
      {"pos=1,2,3\n", [](CSceneSettings&) {}},
      {"model_id=bgm_id\n", [](CSceneSettings&) {}},
  };
  for (const SettingsCase& c : cases) {
    CSceneSettings parsed;
    parsed.ParseLine(c.line);
    CSceneSettings expected;
    c.expect(expected);
    EXPECT_EQ(Dump(parsed), Dump(expected)) << c.line;
  }

  CSceneSettings settings;
  const std::string fresh = Dump(settings);
  EXPECT_EQ(fresh, "entire=0 ambient=0.3 on=1 diffused=1 bgm=[] name=[]");
  for (const SettingsCase& c : cases) settings.ParseLine(c.line);
  settings.Reset();
  EXPECT_EQ(Dump(settings), fresh);
}

// The demo effect on the null device, to read back what the switches handed to the shader.
class SceneShader : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());
    root_.Write("fxfile/Lambert.fx", testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" /
                                                                 "fxfile" / "Lambert.fx"));
    SetDataRoot(root_.root());
    ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  }
  void TearDown() override {
    ResetProcessState();
    std::filesystem::current_path(oldCwd_);
  }
  std::vector<float> Value(ShaderParam parameter) {
    BeginWorldPass();
    EXPECT_TRUE(ShaderMgr::Get().Effect()->BeginPass(0));
    auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.GetProgram());
    std::vector<float> values = program != nullptr ? program->Values(ShaderParamName(parameter)) : std::vector<float>{};
    EndShaderPass();
    return values;
  }

  testing_support::TempDir root_;
  testing_support::TempDir cwd_;
  std::filesystem::path oldCwd_;
  platform::NullGraphicsDevice device_{64, 48};
};

TEST_F(SceneShader, TheLightSwitchesReachTheShader) {
  for (bool ambient : {false, true}) {
    for (bool diffused : {false, true}) {
      CSceneSettings settings;
      settings.ambientLightEnabled = ambient;
      settings.diffusedLightEnabled = diffused;
      settings.ApplyLightSwitches();
      EXPECT_EQ(Value(ShaderParam::AmbientLightEnable), std::vector<float>{ambient ? 1.0f : 0.0f});
      EXPECT_EQ(Value(ShaderParam::DiffusedLightEnable), std::vector<float>{diffused ? 1.0f : 0.0f});
    }
  }
}

TEST(SceneChangeRequest, ARequestIsHeldUntilReset) {
  ResetProcessState();
  ChangeScene& request = GetChangeScene();
  EXPECT_FALSE(request.requested);
  request.Request("field.txt", {1.5f, 0, -3}, 90);
  request.Request("inn.txt", {2, 0, 4}, -45);  // the last request wins
  EXPECT_TRUE(GetChangeScene().requested);
  EXPECT_EQ(GetChangeScene().sceneName, "inn.txt");
  EXPECT_EQ(GetChangeScene().position.z, 4.0f);
  EXPECT_EQ(GetChangeScene().angle, -45);
  request.Reset();
  EXPECT_FALSE(request.requested);
  EXPECT_EQ(request.sceneName, "");
  EXPECT_EQ(request.position.x, 0.0f);
  EXPECT_EQ(request.angle, 0);
}

}  // namespace
