/*
 * Fills and resets the one process-wide configuration record. CConfigDBMgr::Load passes that
 * record to LoadSingleRecord; ParseLine splits a line into key and value, looks the key up in
 * kKeys and runs the matching store function, which converts the text and writes the field.
 * ResetConfig restores the defaults, and the registration at the end has ResetProcessState do the
 * same.
 */
#include "data/config.h"

#include "data/convert.h"
#include "data/rand.h"
#include "data/table_loader.h"
#include "core/process_state.h"

void CRange::Set(std::int32_t a, std::int32_t b) {
  min = a < b ? a : b;
  max = a < b ? b : a;
}

std::int32_t CRange::Random() const {
  // Returns without calling Rand, so a one-value range does not advance the random sequence.
  if (min == max) return min;
  // Widened before the subtraction, which could overflow in 32 bits. The range -45 to 45 gives 45
  // + 45 + 1 = 91; the full int32 range gives 4294967296, which the next check turns into 0.
  const std::int64_t span = static_cast<std::int64_t>(max) - min + 1;
  if (span <= 0 || span > 0x7FFFFFFF) return 0;
  return static_cast<std::int32_t>(min + Rand() % span);
}

namespace {

using Value = const std::string&;

struct Key {
  const char* name;
  void (*store)(CConfigDB& c, Value v);
};

// Parses into locals first, so a value with fewer than two parts leaves the range as it was; "3,1"
// is stored as min 1, max 3.
void SetRange(CRange& range, Value v) {
  std::int32_t a = 0;
  std::int32_t b = 0;
  if (ParseRange(v, a, b)) range.Set(a, b);
}

// Names are matched exactly, case included. The single-number entries store whatever the
// conversion gives, so "fps=abc" sets 0, while the pair, vector, colour and range entries keep the
// old value when parts are missing.
const Key kKeys[] = {
    {"game_title", [](CConfigDB& c, Value v) { c.gameTitle = v; }},
    {"screen_size", [](CConfigDB& c, Value v) { ParseIntPair(v, c.screenWidth, c.screenHeight); }},
    {"fps", [](CConfigDB& c, Value v) { c.fps = ToInt(v); }},
    {"gravity", [](CConfigDB& c, Value v) { c.gravity = ToFloat(v); }},
    {"motion_speed_coefficient", [](CConfigDB& c, Value v) { c.motionSpeedCoefficient = ToFloat(v); }},
    {"message_cursor_speed", [](CConfigDB& c, Value v) { c.messageCursorSpeed = ToInt(v); }},
    {"title_menu_back_y", [](CConfigDB& c, Value v) { c.titleMenuBackY = ToInt(v); }},
    {"color_key", [](CConfigDB& c, Value v) { ParseColor(v, c.colorKey); }},
    {"search_ray_length", [](CConfigDB& c, Value v) { c.searchRayLength = ToFloat(v); }},
    {"walk_speed", [](CConfigDB& c, Value v) { c.walkSpeed = ToFloat(v); }},
    {"back_walk_speed", [](CConfigDB& c, Value v) { c.backWalkSpeed = ToFloat(v); }},
    {"walk_sideways_speed", [](CConfigDB& c, Value v) { c.walkSidewaysSpeed = ToFloat(v); }},
    {"run_speed", [](CConfigDB& c, Value v) { c.runSpeed = ToFloat(v); }},
    {"back_run_speed", [](CConfigDB& c, Value v) { c.backRunSpeed = ToFloat(v); }},
    {"run_sideways_speed", [](CConfigDB& c, Value v) { c.runSidewaysSpeed = ToFloat(v); }},
    {"jumping_power", [](CConfigDB& c, Value v) { c.jumpingPower = ToFloat(v); }},
    {"max_gold", [](CConfigDB& c, Value v) { c.maxGold = ToInt(v); }},
    {"max_lv", [](CConfigDB& c, Value v) { c.maxLv = ToInt(v); }},
    {"lv_coefficient", [](CConfigDB& c, Value v) { c.lvCoefficient = ToInt(v); }},
    {"ap_up_range", [](CConfigDB& c, Value v) { SetRange(c.apUpRange, v); }},
    {"dp_up_range", [](CConfigDB& c, Value v) { SetRange(c.dpUpRange, v); }},
    {"hp_up_range", [](CConfigDB& c, Value v) { SetRange(c.hpUpRange, v); }},
    {"fps_camera_radius", [](CConfigDB& c, Value v) { c.fpsCameraRadius = ToFloat(v); }},
    {"fps_camera_at_pos", [](CConfigDB& c, Value v) { ParseVector3(v, c.fpsCameraAtPos); }},
    {"tps_camera_radius", [](CConfigDB& c, Value v) { c.tpsCameraRadius = ToFloat(v); }},
    {"tps_camera_at_pos", [](CConfigDB& c, Value v) { ParseVector3(v, c.tpsCameraAtPos); }},
    {"camera_phi_angle_range", [](CConfigDB& c, Value v) { SetRange(c.cameraPhiAngleRange, v); }},
    {"camera_phi_rotation_speed_coefficient",
     [](CConfigDB& c, Value v) { c.cameraPhiRotationSpeedCoefficient = ToFloat(v); }},
    {"camera_theta_rotation_speed_coefficient",
     [](CConfigDB& c, Value v) { c.cameraThetaRotationSpeedCoefficient = ToFloat(v); }},
    {"simplicity_status", [](CConfigDB& c, Value v) { c.simplicityStatus = ToBool(v); }},
    {"player_simplicity_status", [](CConfigDB& c, Value v) { c.playerSimplicityStatus = ToBool(v); }},
    {"collision_shape", [](CConfigDB& c, Value v) { c.collisionShape = ToBool(v); }},
    {"fps_display", [](CConfigDB& c, Value v) { c.fpsDisplay = ToBool(v); }},
    {"input_key_code_display", [](CConfigDB& c, Value v) { c.inputKeyCodeDisplay = ToBool(v); }},
};

}  // namespace

void CConfigDB::ParseLine(const char* line) {
  KeyValue kv;
  // A line such as "fps=" has only one token and stops here, so the field keeps its value rather
  // than becoming 0.
  if (!SplitKeyValue(line, kv)) return;
  for (const Key& key : kKeys) {
    if (kv.key == key.name) {
      key.store(*this, kv.value);
      break;
    }
  }
}

CConfigDB& GetConfig() {
  // Allocated and not deleted, so the record stays usable while other static objects are destroyed
  // at exit.
  static CConfigDB* config = new CConfigDB();
  return *config;
}

// Assigns into the existing object, so references obtained from GetConfig stay valid and see the
// defaults.
void ResetConfig() { GetConfig() = CConfigDB(); }

bool CConfigDBMgr::Load() { return LoadSingleRecord("config_db.txt", "CConfigDBMgr::Load", GetConfig()); }

namespace {
const ProcessStateReset kConfigurationReset("configuration", ResetStage::Tables, [] { ResetConfig(); });
}  // namespace
