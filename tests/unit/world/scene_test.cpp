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
#include "data/data_test_util.h"
#include "data/event_log.h"
#include "model/model_db.h"
#include "model/motion_controller.h"
#include "world/change_scene.h"
#include "world/object.h"
#include "world/object_init_info.h"
#include "world/scene.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// Every field of a record on one line, so that a case shows all that it changed.
std::string Dump(const ObjectInitInfo& r) {
  // The strings stay out of this buffer and are joined on below, so an id of any length shows
  // whole. snprintf cuts text that is too long instead of writing past the end.
  char numbers[512];
  // %g keeps six significant digits, so 3e1 prints as 30, and two floats that differ only beyond
  // that count as equal. The flags print as 0 or 1.
  std::snprintf(numbers, sizeof numbers,
                "angle=%g,%g,%g,%g pos=%g,%g,%g scale=%g,%g,%g angleY=%d enable=%d display=%d "
                "light_color=%g,%g,%g,%g attn=%g power=%g light=%d",
                r.angle.x, r.angle.y, r.angle.z, r.angle.w, r.position.x, r.position.y, r.position.z, r.scale.x,
                r.scale.y, r.scale.z, r.angleY, r.enable, r.display, r.lightColor.x, r.lightColor.y, r.lightColor.z,
                r.lightColor.w, r.attnDist, r.lightPower, r.lightEnabled);
  // The brackets make an empty string visible as [] and would show a stray space or line end left
  // on a value.
  return "entire=" + std::to_string(r.entireScene) + " unique=[" + r.uniqueId + "] model=[" + r.modelId +
         "] personal=[" + r.personalId + "] script=[" + r.scriptFileName + "] ai=[" + r.aiType + "] " + numbers;
}

std::string Dump(const CSceneSettings& s) {
  char text[160];
  std::snprintf(text, sizeof text, "entire=%d ambient=%g on=%d diffused=%d", s.entireScene, s.ambientLightPower,
                s.ambientLightEnabled, s.diffusedLightEnabled);
  return std::string(text) + " bgm=[" + s.bgmId + "] name=[" + s.sceneName + "]";
}

// The first comparison checks a newly built record. The second checks that Init() alone restores
// it after each printed field has been moved off its default. A new field has to be added to
// Dump() and to the assignments here, or this test won't notice it.
TEST(ObjectInitInfo, InitPutsBackEveryDefault) {
  ObjectInitInfo record;
  const std::string defaults =
      "entire=0 unique=[] model=[] personal=[] script=[] ai=[stopper] angle=0,0,0,1 pos=0,0,0 scale=1,1,1 "
      "angleY=0 enable=1 display=1 light_color=1,1,1,1 attn=10 power=1 light=1";
  EXPECT_EQ(Dump(record), defaults);
  record = ObjectInitInfo();
  record.entireScene = true;
  // The value only has to differ from the defaults, which are empty strings and "stopper" for
  // aiType.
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

// One input line and the edit it should cause. An empty lambda means that the line must leave the
// record as it was.
struct KeyCase {
  const char* line;
  std::function<void(ObjectInitInfo&)> expect;  // applied to a record that starts as `start`
};

TEST(SceneObjectKeys, EachKeyFillsItsFieldAndNothingElse) {
  ObjectInitInfo start;
  start.angleY = 45;  // as the game start sets it; only `angle` clears it
  // Values away from zero tell "kept" from "reset": after pos=1,2 the record must still hold
  // 7,8,9, where a cleared position would print 0,0,0.
  start.position = {7, 8, 9};
  // The table fixes how values are read. A flag is true only for the exact text "true", so "True",
  // "true " and "0" give false. A number is read from its leading part: "  .75x" gives 0.75, while
  // "x" and "inf" give 0. A vector with too few parts is dropped whole, but one with an unreadable
  // part is still taken: pos=x,2,y gives 0,2,0. The line end is optional, as personal_id=elder
  // shows.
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
         // The key also clears the 45 that the record started with. The short form angle=0,1,0
         // does this too, though it leaves the rotation alone.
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
    // Each case gets its own copy, so a value parsed for one line can't hide a failure in the
    // next.
    ObjectInitInfo parsed = start;
    ParseSceneObjectLine(c.line, parsed);
    ObjectInitInfo expected = start;
    c.expect(expected);
    // Comparing whole dumps also catches a line that fills the right field and disturbs another
    // one.
    EXPECT_EQ(Dump(parsed), Dump(expected)) << c.line;
  }
}

// The same pairing as KeyCase, but the edit is applied to default settings.
struct SettingsCase {
  const char* line;
  std::function<void(CSceneSettings&)> expect;
};

TEST(SceneSettings, SceneWideKeysAndTheirReset) {
  // The number and flag rules match those of the object keys: abc gives 0 instead of keeping 0.3,
  // and TRUE gives false. In model_id=bgm_id a scene-wide key stands as the value, which must not
  // count as that key.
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
  // Run one after another on the same object, these lines leave all six printed fields off their
  // defaults, so Reset() has something to undo in each.
  for (const SettingsCase& c : cases) settings.ParseLine(c.line);
  settings.Reset();
  EXPECT_EQ(Dump(settings), fresh);
}

// The demo effect on the null device, to read back what the switches handed to the shader.
class SceneShader : public testing::Test {
 protected:
  // The process state is cleared before anything is set up. The current directory becomes a
  // temporary folder separate from the data root, so a relative path can't pick up files from
  // wherever the tests were started.
  void SetUp() override {
    ResetProcessState();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(cwd_.path());
    root_.Write("fxfile/Lambert.fx", testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" /
                                                                 "fxfile" / "Lambert.fx"));
    SetDataRoot(root_.root());
    // A failed assertion in SetUp skips the test body, so no case runs without its shader.
    // TearDown still runs and puts the directory back.
    ASSERT_TRUE(InitShader(device_, "Lambert.fx"));
  }
  // gtest calls this before the fixture's members are destroyed, so the process has already left
  // the folder of cwd_ when that object goes away.
  void TearDown() override {
    ResetProcessState();
    std::filesystem::current_path(oldCwd_);
  }
  // Opens a pass, reads the parameter from the program then bound to the device, and closes the
  // pass again. EXPECT is used because gtest's ASSERT macros can't be used in a function that
  // returns a value.
  std::vector<float> Value(ShaderParam parameter) {
    BeginWorldPass();
    EXPECT_TRUE(ShaderMgr::Get().Effect()->BeginPass(0));
    auto* program = dynamic_cast<platform::NullShaderProgram*>(device_.GetProgram());
    // With no program, or one of another type, the cast gives null and the result is empty. The
    // caller's comparison with a one-element vector then fails without a crash.
    std::vector<float> values = program != nullptr ? program->Values(ShaderParamName(parameter)) : std::vector<float>{};
    EndShaderPass();
    return values;
  }

  testing_support::TempDir root_;
  testing_support::TempDir cwd_;
  std::filesystem::path oldCwd_;
  platform::NullGraphicsDevice device_{64, 48};
};

// The two mixed combinations matter most: with ambient on and diffused off, exchanged switches
// would read 0 and 1 where 1 and 0 are expected.
TEST_F(SceneShader, TheLightSwitchesReachTheShader) {
  for (bool ambient : {false, true}) {
    for (bool diffused : {false, true}) {
      CSceneSettings settings;
      settings.ambientLightEnabled = ambient;
      settings.diffusedLightEnabled = diffused;
      // The switches are applied before Value() opens its pass, so what is read back is what that
      // pass was given.
      settings.ApplyLightSwitches();
      EXPECT_EQ(Value(ShaderParam::AmbientLightEnable), std::vector<float>{ambient ? 1.0f : 0.0f});
      EXPECT_EQ(Value(ShaderParam::DiffusedLightEnable), std::vector<float>{diffused ? 1.0f : 0.0f});
    }
  }
}

TEST(SceneChangeRequest, ARequestIsHeldUntilReset) {
  ResetProcessState();
  // This is a reference to the one shared request. The checks below fetch it again through
  // GetChangeScene() to show that the data is held there.
  ChangeScene& request = GetChangeScene();
  EXPECT_FALSE(request.requested);
  // Name, z and angle all differ from those of the second request, so anything kept from this one
  // would show in the checks.
  request.Request("field.txt", {1.5f, 0, -3}, 90);
  request.Request("inn.txt", {2, 0, 4}, -45);  // the last request wins
  EXPECT_TRUE(GetChangeScene().requested);
  EXPECT_EQ(GetChangeScene().sceneName, "inn.txt");
  EXPECT_EQ(GetChangeScene().position.z, 4.0f);
  EXPECT_EQ(GetChangeScene().angle, -45);
  // Clears the data along with the flag: x goes from 2 to 0 and the angle from -45 to 0.
  request.Reset();
  EXPECT_FALSE(request.requested);
  EXPECT_EQ(request.sceneName, "");
  EXPECT_EQ(request.position.x, 0.0f);
  EXPECT_EQ(request.angle, 0);
}

// A data root with the demo's house, lamp and goblin models under kinds of this test's model
// table, and a scene folder.
class SceneLoad : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    const std::filesystem::path demo = std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" / "model";
    // The copy below creates each model's own folder but not a missing parent, so the parent has
    // to exist first.
    std::filesystem::create_directories(root_ / "model");
    for (const char* model : {"house", "lamp", "goblin"}) {
      std::filesystem::copy(demo / model, root_ / "model" / model, std::filesystem::copy_options::recursive);
    }
    // The scene cases lean on these rows. DM_WarpBox is a valid static entry, so its refusal comes
    // from the name and not from a missing model. The class id of odd differs from static only in
    // its capital letter, which makes it an unknown kind.
    Write("basic_data/model_db.txt",
          "begin\nmodel_id=house\nregist_class_id=static\npath=house\\house.dae\ncollision_shape=box\nend\n"
          "begin\nmodel_id=lamp\nregist_class_id=light\npath=lamp\\lamp.dae\nlight_source=0,2.4,0\nend\n"
          "begin\nmodel_id=goblin\nregist_class_id=npc\npath=goblin\\goblin.dae\nend\n"
          "begin\nmodel_id=marker\nregist_class_id=null\npath=house\\house.dae\nend\n"
          "begin\nmodel_id=DM_WarpBox\nregist_class_id=static\npath=house\\house.dae\nend\n"
          "begin\nmodel_id=odd\nregist_class_id=Static\npath=house\\house.dae\nend\n");
    ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr));
    // Starts the test with no recorded message boxes, so only those raised while scenes load are
    // compared.
    Boxes().boxes.clear();
  }

  // The light part is added only for an object that offers a light source, so a line without it
  // also shows that the object is no light. The buffer can be reused because its first text has
  // already been copied into the line.
  static std::string Dump(const IObject& o) {
    char text[160];
    const Vector3 p = o.GetPosition();
    std::snprintf(text, sizeof text, " %g,%g,%g e%d d%d", p.x, p.y, p.z, o.IsEnabled(), o.IsDisplayed());
    std::string line = std::string(o.ClassName()) + " " + o.GetModelId() + " [" + o.GetUniqueId() + "]" + text;
    if (const ILightSource* light = o.AsLightSource()) {
      std::snprintf(text, sizeof text, " light %g %g %d", light->GetAttnDist(), light->GetLightPower(),
                    light->IsLightEnabled());
      line += text;
    }
    return line;
  }
  // Keeps the order of the world's list, so the expected lines also fix the order in which records
  // become objects.
  static std::vector<std::string> Dump(const CWorld& world) {
    std::vector<std::string> lines;
    for (const auto& object : world.Objects()) lines.push_back(Dump(*object));
    return lines;
  }
  std::vector<std::string> BoxLines() {
    std::vector<std::string> lines;
    for (const auto& box : Boxes().boxes) lines.push_back(box.caption + ": " + box.text);
    return lines;
  }

  // Being a member of the fixture, the shell outlives the worlds that the test bodies build on it.
  CHeadlessShell shell_;
};

// The settings default to those of a fresh scene, so a case names them only when its file changes
// them.
struct SceneCase {
  const char* name;
  std::string file;
  std::vector<std::string> objects;
  std::vector<std::string> boxes;
  std::string settings = "entire=0 ambient=0.3 on=1 diffused=1 bgm=[] name=[]";
};

// Caption and text as BoxLines() joins them. The refused model id follows the last colon, and for
// a record without a model nothing follows it.
const std::string kRefused = "ObjectFactory::Create: 失敗\nオブジェクトの生成に失敗:";

TEST_F(SceneLoad, ScenesOfEveryShape) {
  // A record is built at each end line from the values held so far, and only begin clears them. In
  // the second case the file has one begin for two end lines, so the second house keeps id a and
  // enable=false and only moves to 2,0,0. By the same rule endXYZ and endurance=5 each build a
  // house. An entire_scene record builds nothing, nor does the lamp after it, until begin clears
  // the flag; the scene settings keep entire=1.
  const std::vector<SceneCase> cases = {
      {"a record of each kind, CR LF",
       "begin\r\nmodel_id=house\r\nunique_id=home\r\npos=1.5,0,-2\r\nend\r\n"
       "begin\r\nmodel_id=lamp\r\nattn_dist=2.5\r\nlight_power=0.5\r\nenable_light=false\r\nend\r\n"
       "begin\r\nmodel_id=marker\r\ndisplay=false\r\nend\r\neof\r\n",
       {"StaticObject house [home] 1.5,0,-2 e1 d1", "LightObject lamp [] 0,0,0 e1 d1 light 2.5 0.5 0",
        "NullObject marker [] 0,0,0 e1 d0"},
       {}},
      {"values carry over without begin",
       "begin\nmodel_id=house\nunique_id=a\npos=1,0,0\nenable=false\nend\npos=2,0,0\nend\nbegin\nmodel_id=house\nend\n",
       {"StaticObject house [a] 1,0,0 e0 d1", "StaticObject house [a] 2,0,0 e0 d1", "StaticObject house [] 0,0,0 e1 d1"},
       {}},
      {"any line beginning end closes, anything after eof is never read",
       "begin\nmodel_id=house\nendXYZ\nendurance=5\neofx\nbegin\nmodel_id=lamp\nend\n",
       {"StaticObject house [] 0,0,0 e1 d1", "StaticObject house [] 0,0,0 e1 d1"},
       {}},
      {"a short vector keeps the value held",
       "begin\nmodel_id=house\npos=4,5,6\npos=7,8\nend\n", {"StaticObject house [] 4,5,6 e1 d1"}, {}},
      {"spaces around = set nothing, spaces after commas do no harm",
       "begin\nmodel_id=house\npos = 1,2,3\nend\nbegin\nmodel_id=house\npos=1, 2, 3\nend\n",
       {"StaticObject house [] 0,0,0 e1 d1", "StaticObject house [] 1,2,3 e1 d1"},
       {}},
      {"display True is false",
       "begin\nmodel_id=house\ndisplay=True\nend\n", {"StaticObject house [] 0,0,0 e1 d0"}, {}},
      {"DM_WarpBox is refused and loading goes on",
       "begin\nmodel_id=DM_WarpBox\nend\nbegin\nmodel_id=house\nend\n",
       {"StaticObject house [] 0,0,0 e1 d1"},
       {kRefused + "DM_WarpBox"}},
      {"unknown model ids, an unknown kind and a record without a model",
       "begin\nmodel_id=nothing\nend\nbegin\nmodel_id=odd\nend\nbegin\nend\nbegin\nmodel_id=marker\nend\n",
       {"NullObject marker [] 0,0,0 e1 d1"},
       {kRefused + "nothing", kRefused + "odd", kRefused}},
      {"entire_scene records create nothing, and it carries over",
       "begin\nentire_scene=true\nmodel_id=house\nbgm_id=village\nend\nmodel_id=lamp\nend\n"
       "begin\nmodel_id=house\nend\n",
       {"StaticObject house [] 0,0,0 e1 d1"},
       {},
       "entire=1 ambient=0.3 on=1 diffused=1 bgm=[village] name=[]"},
      {"scene-wide keys only",
       "scene_name=\x91\xba\nbgm_id=village\nenable_ambient_light=false\nambient_light_power=0.5\n"
       "enable_diffused_light=no\n",
       {},
       {},
       "entire=0 ambient=0.5 on=0 diffused=0 bgm=[village] name=[\x91\xba]"},
      {"scene-wide keys inside a record reach the settings",
       "begin\nmodel_id=house\nbgm_id=field\nend\n", {"StaticObject house [] 0,0,0 e1 d1"}, {},
       "entire=0 ambient=0.3 on=1 diffused=1 bgm=[field] name=[]"},
      {"an empty file", "", {}, {}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boxes().boxes.clear();
    // Planted so that a load which didn't reset the settings would fail: the expected text has
    // either an empty bgm or the one the file sets.
    GetSceneSettings().bgmId = "left over";
    Write("scene/test.txt", c.file);
    // Loading appends to the world, so each case needs an empty one.
    CWorld world(shell_);
    // Loading succeeds even when records are refused; those show only as boxes and as missing
    // objects.
    ASSERT_TRUE(LoadSceneByName(world, "test.txt"));
    EXPECT_EQ(Dump(world), c.objects);
    EXPECT_EQ(BoxLines(), c.boxes);
    // The :: is needed because the fixture's own Dump functions hide the one at namespace scope.
    EXPECT_EQ(::Dump(GetSceneSettings()), c.settings);
    EXPECT_EQ(GetCurrentScenePath(), GetDataRoot() + "scene\\test.txt");
  }
}

TEST_F(SceneLoad, ObjectsAreAppendedAndTheEventLogCountsThoseAdded) {
  const std::filesystem::path log = root_ / "events.log";
  ASSERT_TRUE(EventLog::Get().Open(log.string()));
  // Three records, the middle one with an unknown model: two objects are added, and that is the
  // count the log must show.
  Write("scene/\x91\xba.txt", "begin\nmodel_id=house\nend\nbegin\nmodel_id=nothing\nend\nbegin\nmodel_id=lamp\nend\n");
  Write("scene/empty.txt", "eof\n");
  CWorld world(shell_);
  ASSERT_TRUE(LoadSceneByName(world, "\x91\xba.txt"));
  ASSERT_TRUE(LoadSceneByName(world, "empty.txt"));
  // Calls the loader directly with a full path and a forward slash. The log line must still carry
  // the bare file name, the same as for the load by name.
  ASSERT_TRUE(CSceneLoader::Load(world, GetDataRoot() + "scene/\x91\xba.txt"));
  // The log is closed before it is read back, so its lines are in the file by then.
  EventLog::Get().Close();
  // 2 + 0 + 2: the empty scene removes nothing, and loading the first file again adds its objects
  // a second time.
  EXPECT_EQ(world.Objects().size(), 4u);
  EXPECT_EQ(testing_support::ReadFile(log), "0 scene 村.txt 2\n0 scene empty.txt 0\n0 scene 村.txt 2\n");
}

TEST_F(SceneLoad, AMissingFileFailsWithItsBoxAfterTheResetAndThePath) {
  GetSceneSettings().bgmId = "left over";
  CWorld world(shell_);
  // The failure is also reported on standard output, so that is captured around this one call.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadSceneByName(world, "gone.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "not open file\n");
  EXPECT_EQ(BoxLines(), (std::vector<std::string>{"CSceneLoader::Load: ファイルのオープンに失敗\n" + GetDataRoot() +
                                                   "scene\\gone.txt"}));
  EXPECT_TRUE(world.Objects().empty());
  // The settings and the path are changed before the file is opened, so a failed load doesn't
  // restore the previous scene's values. A caller finds the old music gone and the path naming the
  // missing file.
  EXPECT_EQ(GetSceneSettings().bgmId, "");
  EXPECT_EQ(GetCurrentScenePath(), GetDataRoot() + "scene\\gone.txt");
}

}  // namespace
