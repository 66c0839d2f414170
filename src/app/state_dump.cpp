/*
 * Builds one JSON object out of the live game state and writes it to a file. BuildStateJson opens
 * the outer object, reads the global context, the session, the services and the configuration, and
 * passes one JsonWriter from helper to helper. Each helper appends to whatever object is open at
 * that moment, so the order of calls is the order of keys in the dump. Text held in the game's
 * Shift-JIS goes through SjisToUtf8 on its way out. WriteStateFile puts the finished text on disk.
 * The only state kept here is a borrowed pointer to a model viewer, which adds its own part while
 * it is set.
 */
#include "app/state_dump.h"

#include <cstdio>
#include <string>

#include "app/game.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "core/json_writer.h"
#include "game/play_timer.h"
#include "game/save_folder.h"
#include "data/config.h"
#include "data/sjis.h"
#include "core/geometry.h"
#include "core/path.h"
#include "model/frame.h"
#include "game/game_session.h"
#include "world/action_mgr.h"
#include "world/ai.h"
#include "world/change_scene.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "game/message_window.h"
#include "game/screens.h"
#include "game/shop.h"
#include "model/model_viewer.h"
#include "sound/music.h"
#include "core/process_state.h"
#include "script/script_mgr.h"
#include "script/variable.h"

namespace {

// Borrowed, not owned. A dump dereferences it whenever it is not null, so it must be cleared or
// replaced before the viewer it points to is destroyed.
const CModelViewer* g_stateViewer = nullptr;

// Declared ahead because WriteViewer uses it before its definition.
void WriteVector(JsonWriter& json, const char* key, const Vector3& v);

// Adds two sibling keys to the object the caller has open: "model", and after it "skinned", which
// stands outside "model". The report is fetched once, so counts, bounds, bones and positions all
// come from the same moment.
void WriteViewer(JsonWriter& json, const CModelViewer& viewer) {
  ModelViewReport report = viewer.Report();
  json.BeginObject("model");
  json.String("id", SjisToUtf8(report.modelId));
  json.BeginArray("materials");
  for (const ModelViewReport::Material& m : report.materials) {
    json.BeginObject();
    json.String("name", SjisToUtf8(m.name));
    json.String("id", SjisToUtf8(m.id));
    json.String("texture", SjisToUtf8(m.textureFile));
    // An array element has no name, so the writer gets {} as its key; the arrays further down use
    // the same form. The four numbers are in x, y, z, w order.
    json.BeginArray("diffuse").Float({}, m.diffuse.x).Float({}, m.diffuse.y).Float({}, m.diffuse.z)
        .Float({}, m.diffuse.w).EndArray();
    json.Int("corners", static_cast<long long>(m.corners));
    json.EndObject();
  }
  json.EndArray();
  json.Int("positions", static_cast<long long>(report.positions));
  json.Int("normals", static_cast<long long>(report.normals));
  json.Int("uvs", static_cast<long long>(report.uvs));
  WriteVector(json, "min", report.min);
  WriteVector(json, "max", report.max);
  json.BeginArray("bones");
  for (const ModelViewReport::Bone& b : report.bones) {
    json.BeginObject();
    json.String("name", SjisToUtf8(b.name));
    json.String("parent", SjisToUtf8(b.parent));
    json.Int("keys", static_cast<long long>(b.keys));
    WriteVector(json, "head", b.head);
    json.EndObject();
  }
  json.EndArray();
  json.String("motion", SjisToUtf8(report.motion));
  json.Float("frame", report.frame);
  json.EndObject();
  // Comes after the EndObject that closes "model"; moving it up would change the path under which
  // readers find it.
  json.BeginArray("skinned");
  for (const Vector3& p : report.skinned) {
    json.BeginArray().Float({}, p.x).Float({}, p.y).Float({}, p.z).EndArray();
  }
  json.EndArray();
}

// A variable store as [name, value] pairs in the store's (byte) order.
void WriteVariables(JsonWriter& json, const char* key, const CVariable& store) {
  // Pairs in an array keep the store's order, which a JSON object does not promise to its readers.
  // A store with A = 1 and B = 2 becomes [["A",1],["B",2]], and an empty one becomes [].
  json.BeginArray(key);
  for (const auto& [name, value] : store.Values()) json.BeginArray().String({}, SjisToUtf8(name)).Int({}, value).EndArray();
  json.EndArray();
}

// Where a script stands: its file, the line number in that file of the line it runs next (0 for
// the "eof" that ends every script), and the label it last jumped to; null without a script.
void WriteScript(JsonWriter& json, const char* key, const ScriptMgr* script) {
  // The key is written in this case too, so a reader can tell "no script" from a dump without the
  // field.
  if (script == nullptr) {
    json.Null(key);
    return;
  }
  json.BeginObject(key);
  json.String("file", SjisToUtf8(script->GetFileName()));
  json.Int("line", script->GetCurrentLineNumber());
  json.String("label", SjisToUtf8(script->GetLastLabel()));
  json.EndObject();
}

// A range from 3 to 7 becomes the array [3,7], with the minimum first.
void WriteRange(JsonWriter& json, const char* key, const CRange& range) {
  json.BeginArray(key).Int({}, range.min).Int({}, range.max).EndArray();
}

// Vectors go out as three-element arrays in x, y, z order, without component names.
void WriteVector(JsonWriter& json, const char* key, const Vector3& v) {
  json.BeginArray(key).Float({}, v.x).Float({}, v.y).Float({}, v.z).EndArray();
}

// Echoes the loaded configuration field by field. Nothing is enumerated automatically: a new field
// of CConfigDB shows up in the dump only when a line for it is added here.
void WriteConfig(JsonWriter& json) {
  const CConfigDB& c = GetConfig();
  json.BeginObject("config");
  json.String("game_title", SjisToUtf8(c.gameTitle));
  json.BeginArray("screen_size").Int({}, c.screenWidth).Int({}, c.screenHeight).EndArray();
  json.Int("fps", c.fps);
  json.Float("gravity", c.gravity);
  json.Float("motion_speed_coefficient", c.motionSpeedCoefficient);
  json.Int("message_cursor_speed", c.messageCursorSpeed);
  json.Int("title_menu_back_y", c.titleMenuBackY);
  // Written as a plain decimal number, since JSON has no hexadecimal form: 0xFF would read 255.
  json.Int("color_key", static_cast<long long>(c.colorKey));
  json.Float("search_ray_length", c.searchRayLength);
  json.Float("walk_speed", c.walkSpeed);
  json.Float("back_walk_speed", c.backWalkSpeed);
  json.Float("walk_sideways_speed", c.walkSidewaysSpeed);
  json.Float("run_speed", c.runSpeed);
  json.Float("back_run_speed", c.backRunSpeed);
  json.Float("run_sideways_speed", c.runSidewaysSpeed);
  json.Float("jumping_power", c.jumpingPower);
  json.Int("max_gold", c.maxGold);
  json.Int("max_lv", c.maxLv);
  json.Int("lv_coefficient", c.lvCoefficient);
  WriteRange(json, "ap_up_range", c.apUpRange);
  WriteRange(json, "dp_up_range", c.dpUpRange);
  WriteRange(json, "hp_up_range", c.hpUpRange);
  json.Float("fps_camera_radius", c.fpsCameraRadius);
  WriteVector(json, "fps_camera_at_pos", c.fpsCameraAtPos);
  json.Float("tps_camera_radius", c.tpsCameraRadius);
  WriteVector(json, "tps_camera_at_pos", c.tpsCameraAtPos);
  WriteRange(json, "camera_phi_angle_range", c.cameraPhiAngleRange);
  json.Float("camera_phi_rotation_speed_coefficient", c.cameraPhiRotationSpeedCoefficient);
  json.Float("camera_theta_rotation_speed_coefficient", c.cameraThetaRotationSpeedCoefficient);
  json.Bool("simplicity_status", c.simplicityStatus);
  json.Bool("player_simplicity_status", c.playerSimplicityStatus);
  json.Bool("collision_shape", c.collisionShape);
  json.Bool("fps_display", c.fpsDisplay);
  json.Bool("input_key_code_display", c.inputKeyCodeDisplay);
  json.EndObject();
}

// The motion a character plays ("" before its first).
std::string MotionOf(const MotionObject& character) {
  const CFrame* motion = character.GetMotionController().GetCurrentMotion();
  return motion != nullptr ? motion->motionId : std::string();
}

// Adds "money", "items" and "player" side by side to the open object. The session's world is
// dereferenced without a test, so a world has to exist before a dump is asked for.
void WriteRpgState(JsonWriter& json) {
  const GameSession& session = GetGameSession();
  json.BeginObject("money");
  json.Int("amount", session.money.GetAmount());
  json.Int("max", session.money.GetMax());
  json.EndObject();
  json.BeginArray("items");
  for (const CItem& item : session.items.Items()) {
    json.BeginObject().String("name", SjisToUtf8(item.name)).Int("count", item.count).EndObject();
  }
  json.EndArray();
  const CWorld& world = *session.world;
  const Player* player = world.GetPlayer();
  // A world without a player gives "player": null, so the key is present either way.
  if (player == nullptr) {
    json.Null("player");
  } else {
    const CStatusMgr& status = player->GetStatus();
    json.BeginObject("player");
    json.String("name", SjisToUtf8(status.name));
    json.String("model", SjisToUtf8(player->GetModelId()));
    WriteVector(json, "position", player->GetPosition());
    json.Float("angle", player->GetAngleY());
    json.String("motion", SjisToUtf8(MotionOf(*player)));
    json.Int("hp", status.hp);
    json.Int("maxHp", status.maxHp);
    // The getters' results and the stored fields go out under separate names, "attack" beside
    // "baseAttack", so a reader sees both values wherever they differ.
    json.Int("attack", status.GetAttack());
    json.Int("defence", status.GetDefence());
    json.Int("baseAttack", status.attack);
    json.Int("baseDefence", status.defence);
    json.Int("level", status.level);
    json.Int("expToNext", status.expToNext);
    json.Bool("attackMode", player->attackMode);
    json.Bool("runMode", player->runMode);
    json.BeginArray("equipment");
    // Without an equipment manager the array is still opened and closed, and stays empty. With
    // one, every slot gets an entry in index order, so the position in the array is the slot
    // number.
    if (const CEquipMgr* equip = player->GetEquip(); equip != nullptr) {
      for (std::int32_t slot = 0; slot < equip->Count(); ++slot) {
        json.BeginObject()
            .String("item", SjisToUtf8(equip->GetItemName(slot)))
            .String("model", SjisToUtf8(equip->GetModelId(slot)))
            .EndObject();
      }
    }
    json.EndArray();
    json.EndObject();
  }
}

// Adds the scene, its objects, the variable stores, the camera, the event board and the pending
// scene request as keys of the open object. Like WriteRpgState, it needs the session to have a
// world.
void WriteWorldState(JsonWriter& json) {
  const CWorld& world = *GetGameSession().world;
  const std::string& scenePath = GetCurrentScenePath();
  json.String("scene", SjisToUtf8(FileNameOf(scenePath)));
  json.String("scenePath", SjisToUtf8(scenePath));
  const CSceneSettings& settings = GetSceneSettings();
  json.BeginObject("sceneSettings");
  json.Bool("entireScene", settings.entireScene);
  json.Float("ambientLightPower", settings.ambientLightPower);
  json.Bool("ambientLightEnabled", settings.ambientLightEnabled);
  json.Bool("diffusedLightEnabled", settings.diffusedLightEnabled);
  json.String("bgmId", SjisToUtf8(settings.bgmId));
  json.String("sceneName", SjisToUtf8(settings.sceneName));
  json.EndObject();

  json.BeginArray("objects");
  // Objects appear in the order the world holds them and without a filter: hidden or disabled ones
  // are listed too, so a reader has to check "display", "enable" and "alive".
  for (const auto& object : world.Objects()) {
    json.BeginObject();
    json.String("uniqueId", SjisToUtf8(object->GetUniqueId()));
    json.String("modelId", SjisToUtf8(object->GetModelId()));
    json.String("class", object->ClassName());
    WriteVector(json, "position", object->GetPosition());
    json.Float("angleY", object->GetAngleY());
    // The scale is recovered from the world matrix through the out parameter; the matrix that
    // RemoveScale returns is of no use here and is dropped.
    Vector3 scale;
    RemoveScale(object->GetWorldMatrix(), &scale);
    WriteVector(json, "scale", scale);
    json.Bool("display", object->IsDisplayed());
    json.Bool("enable", object->IsEnabled());
    // Goes out as a number, unlike the two booleans above it.
    json.Int("alive", object->IsAlive());
    const ActionMgr& action = object->GetActionMgr();
    WriteVariables(json, "vars", object->GetVariables());
    WriteScript(json, "script", object->GetScriptMgr());
    json.BeginObject("action");
    json.Int("state", action.state);
    json.Int("wait", action.waitCounter);
    json.Float("accumulated", action.accumulated);
    json.Float("limit", action.limit);
    json.EndObject();
    // This test is what makes the static_cast valid, since the cast itself checks nothing.
    // IsMotionObject must therefore hold only for classes derived from MotionObject.
    if (object->IsMotionObject()) {
      const auto& character = static_cast<const MotionObject&>(*object);
      json.Int("hp", character.GetStatus().hp);
      json.String("motion", SjisToUtf8(MotionOf(character)));
      json.String("personalId", SjisToUtf8(character.GetPersonalId()));
      WriteVector(json, "velocity", character.GetDynamics().GetVelocity());
      json.Bool("onGround", character.IsOnGround());
      const CRoundShadowInfo& shadow = character.GetRoundShadowInfo();
      json.BeginObject("shadow");
      WriteVector(json, "ground", shadow.groundPosition);
      WriteVector(json, "normal", shadow.groundNormal);
      json.Float("distance", shadow.distance);
      json.Float("radius", shadow.radius);
      json.EndObject();
    } else {
      // Only these three keys are written as null for other objects; "velocity", "onGround" and
      // "shadow" are left out altogether, so a reader has to test whether they are present.
      json.Null("hp");
      json.Null("motion");
      json.Null("personalId");
    }
    // A lamp's own switch, which scripts turn with sys.enable_light (display only hides it).
    if (object->IsLightObject()) json.Bool("lightOn", object->IsLightOn());
    // The cast to NPC rests on this comparison of the name's text. A class that reports another
    // name gets no "ai" object, even if it derives from NPC.
    if (std::string(object->ClassName()) == "NPC") {
      const MyAI& ai = static_cast<const NPC&>(*object).GetAI();
      json.BeginObject("ai").String("current", SjisToUtf8(ai.CurrentId())).Int("framesLeft", ai.FramesLeft()).EndObject();
    }
    json.EndObject();
  }
  json.EndArray();

  // "commonScript" is null when the world has none. "globals" come from the session, while "temps"
  // come from a separate store of temporary variables.
  WriteScript(json, "commonScript", world.GetCommonScript());
  WriteVariables(json, "globals", GetGameSession().globals);
  WriteVariables(json, "temps", GetTemporaryVariables());

  const CPlayerCameraEx& camera = world.GetPlayerCamera();
  json.BeginObject("camera");
  json.Bool("firstPerson", camera.firstPerson);
  WriteVector(json, "eye", camera.eye);
  WriteVector(json, "lookAt", camera.lookAt);
  json.Float("theta", camera.theta);
  json.Float("phi", camera.phi);
  json.Float("radius", camera.radius);
  json.EndObject();

  json.BeginArray("eventBoard");
  for (const CBulletinBoard& notice : GetGameSession().eventBoard.Notices()) {
    json.BeginObject().String("kind", SjisToUtf8(notice.kind)).String("param", SjisToUtf8(notice.param)).EndObject();
  }
  json.EndArray();

  // Written whether or not a change is pending. While "requested" is false, the other fields are
  // just what the request object happens to hold.
  const ChangeScene& request = GetChangeScene();
  json.BeginObject("sceneRequest");
  json.Bool("requested", request.requested);
  json.String("sceneName", SjisToUtf8(request.sceneName));
  WriteVector(json, "position", request.position);
  json.Int("angle", request.angle);
  json.EndObject();
}

}  // namespace

// Stores the pointer and nothing else. Passing null takes "model" and "skinned" out of later
// dumps.
void SetStateModelViewer(const CModelViewer* viewer) { g_stateViewer = viewer; }

// Assembles the whole text in memory and returns it, touching no file. Input has to be in place
// among the platform services, because the pointer position is read from it without a test; the
// window may be absent.
std::string BuildStateJson() {
  const GameContext& ctx = GetGameContext();
  platform::Services& services = platform::Get();
  JsonWriter json;
  json.BeginObject();
  json.Int("frame", ctx.frame);
  json.Int("mode", ctx.mode);
  json.String("modeName", GetModeEntry(ctx.mode).name);
  json.BeginObject("keys");
  // Keys with a zero hold value are skipped to keep the dump short. The name is the key code in
  // decimal: a hold value of 12 for code 65 becomes "65": 12, and with nothing held the object is
  // empty.
  for (int key = 0; key < vk::Count; ++key) {
    if (ctx.keyHold[key] != 0) json.Int(std::to_string(key), ctx.keyHold[key]);
  }
  json.EndObject();
  json.Int("lastKeyDown", ctx.lastKeyDown);
  json.Bool("active", ctx.active != 0);
  json.Bool("controlEnabled", ctx.controlEnabled);
  json.Bool("sceneScriptsActive", ctx.sceneScriptsActive);
  json.Int("cursorKind", ctx.cursorKind);
  json.Int("cursorCount", services.cursor.Count());
  platform::Point pointer = services.input->GetCursorPos();
  json.BeginArray("pointer").Int({}, pointer.x).Int({}, pointer.y).EndArray();
  json.Int("cameraMode", ctx.cameraMode);
  json.String("message", SjisToUtf8(GetMessageWindow().Text()));
  const CDirectShow& music = GetMusicPlayer();
  json.BeginObject("music");
  json.String("track", SjisToUtf8(music.CurrentTrack()));
  json.Bool("playing", music.IsPlaying());
  json.String("stored", SjisToUtf8(music.StoredTrack()));
  json.EndObject();
  json.Bool("moneyVisible", ctx.moneyVisible);
  // These three calls write into the outer object, so they must stay between its BeginObject and
  // EndObject.
  WriteRpgState(json);
  WriteShopState(json);
  WriteWorldState(json);
  json.Int("transitionAlpha", ctx.transitionAlpha);
  json.Int("transitionStep", ctx.transitionStep);
  json.Int("waitFrames", ctx.waitFrames);
  json.Int("targetFps", ctx.targetFps);
  json.Int("measuredFps", ctx.measuredFps);
  json.Int("playSeconds", GetPlaySeconds());
  json.BeginArray("screen").Int({}, ctx.screenWidth).Int({}, ctx.screenHeight).EndArray();
  // The title, the data root and the save folder are passed on as they are, without the conversion
  // used for game text. Without a window the title is an empty string.
  json.String("title", services.window != nullptr ? services.window->GetTitle() : std::string());
  json.String("dataRoot", ctx.dataRoot);
  json.String("saveFolder", GetSaveFolder());
  WriteScreensState(json);
  WriteConfig(json);
  // Without a viewer the two keys are missing, not null.
  if (g_stateViewer != nullptr) WriteViewer(json, *g_stateViewer);
  json.EndObject();
  // Taken only after the outer object is closed; any earlier the text would be incomplete JSON.
  return json.Text();
}

// The text is built before any file is opened. The temporary name is the target plus ".tmp", which
// puts both in the same folder, as rename cannot move a file between file systems. A failure is
// reported as false without a reason.
bool WriteStateFile(const std::string& path) {
  std::string text = BuildStateJson();
  std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands before the && so that the file is closed even after a short write. Its result
  // counts as well, because buffered data may reach the disk only here and fail then.
  ok = std::fclose(f) == 0 && ok;
  // After a failed write the rename is not tried, so an earlier dump at path stays as it was.
  // Either failure removes the temporary file.
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

namespace {
// Registers a reset for the Game stage that clears the borrowed viewer pointer, so one left over
// from before the reset cannot reach a later dump.
const ProcessStateReset kStateDumpViewerReset("state dump viewer", ResetStage::Game, [] { SetStateModelViewer(nullptr); });
}  // namespace
