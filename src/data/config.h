#pragma once
// The game configuration: every tunable number of the game, from basic_data\config_db.txt.
// One process-wide record created with built-in defaults on first request, so every key is
// optional; CConfigDBMgr::Load fills it once before the window exists.

#include <cstdint>
#include <string>

#include "core/math.h"

// An inclusive integer range with a uniform draw.
class CRange {
 public:
  CRange() = default;
  CRange(std::int32_t a, std::int32_t b) { Set(a, b); }
  virtual ~CRange() = default;
  CRange(const CRange&) = default;
  CRange& operator=(const CRange&) = default;

  // Stores the smaller as min and the larger as max.
  virtual void Set(std::int32_t a, std::int32_t b);
  // min when min = max; otherwise min + Rand() % (max - min + 1); 0 when that span does not fit
  // a positive int32.
  virtual std::int32_t Random() const;

  std::int32_t min = 0;
  std::int32_t max = 0;
};

class CConfigDB {
 public:
  CConfigDB() = default;
  virtual ~CConfigDB() = default;
  CConfigDB(const CConfigDB&) = default;
  CConfigDB& operator=(const CConfigDB&) = default;

  // One table line: stores the value of the key it names; unknown keys and lines without '='
  // are ignored. A value with too few ','-separated parts keeps the field as it was.
  void ParseLine(const char* line);

  std::string gameTitle;
  std::int32_t screenWidth = 640;
  std::int32_t screenHeight = 480;
  // Kept as read; the frame pacing runs a rate of 0 or less at the default 30.
  std::int32_t fps = 30;
  float gravity = 0.02f;
  float motionSpeedCoefficient = 1.0f;
  std::int32_t messageCursorSpeed = 10;
  std::int32_t titleMenuBackY = 300;
  std::uint32_t colorKey = 0xFF000000u;
  float searchRayLength = 4.0f;
  float walkSpeed = 0.2f;
  float backWalkSpeed = 0.1f;
  float walkSidewaysSpeed = 0.2f;
  float runSpeed = 0.4f;
  float backRunSpeed = 0.2f;
  float runSidewaysSpeed = 0.3f;
  float jumpingPower = 0.3f;
  std::int32_t maxGold = 9999;
  std::int32_t maxLv = 16;
  std::int32_t lvCoefficient = 30;
  CRange apUpRange{0, 2};
  CRange dpUpRange{1, 2};
  CRange hpUpRange{1, 3};
  float fpsCameraRadius = 0.01f;
  Vector3 fpsCameraAtPos{0.0f, 1.5f, 0.0f};
  float tpsCameraRadius = 2.0f;
  Vector3 tpsCameraAtPos{0.0f, 2.0f, 0.0f};
  CRange cameraPhiAngleRange{-45, 45};
  float cameraPhiRotationSpeedCoefficient = 1.0f;
  float cameraThetaRotationSpeedCoefficient = 1.0f;
  bool simplicityStatus = true;
  bool playerSimplicityStatus = true;
  bool collisionShape = true;
  bool fpsDisplay = true;
  bool inputKeyCodeDisplay = true;
};

// The process-wide configuration (created with the defaults on first call).
CConfigDB& GetConfig();
// Back to the built-in defaults (tests, and a reload from scratch).
void ResetConfig();

class CConfigDBMgr {
 public:
  // Reads basic_data\config_db.txt into GetConfig(). When it cannot be opened: "not open file"
  // on standard output, the file-open box captioned "CConfigDBMgr::Load", and false.
  static bool Load();
};
