#pragma once
// The player's start data, held until a new game is built from it.
//
// basic_data\player_init_info.txt is one record read by three objects independently: the status
// (name, model, numbers), the starting items and the starting equipment each take only their own
// keys, so the keys may stand in any order. Reading stops at the first "end" or "eof".
// basic_data\start_point.txt is binary: a 16-bit little-endian byte count and the scene name,
// then position x, y, z (32-bit floats) and the angle in degrees (int32), all little-endian.
// A short file leaves the fields it does not reach at their reset values.
//
// Each object is process-wide (created on first use, never freed).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"

class CPlayerInitStatus {
 public:
  virtual ~CPlayerInitStatus() = default;
  virtual void Reset();
  // "name" and "id" both set the name; the later line wins.
  virtual void ParseLine(const char* line);
  virtual bool Load();
  virtual const std::string& GetModelId() const { return modelId; }

  std::string name;
  std::string modelId;
  std::int32_t hp = 10;
  std::int32_t maxHp = 10;
  std::int32_t ap = 0;
  std::int32_t dp = 0;
  std::int32_t lv = 0;
  std::int32_t exp = 0;
  std::int32_t gold = 0;
};

class CPlayerInitItem {
 public:
  struct Entry {
    std::string itemId;
    std::int32_t count = 0;
  };

  virtual ~CPlayerInitItem() = default;
  virtual void Reset() { entries.clear(); }
  // Each "item=id,count" line appends one entry (the same id may come more than once); a value
  // without its count is ignored.
  virtual void ParseLine(const char* line);
  virtual bool Load();
  const std::vector<Entry>& GetEntries() const { return entries; }

  std::vector<Entry> entries;
};

class CPlayerInitEquip {
 public:
  enum Slot { RightHand, LeftHand, Body, Head, Accessory1, Accessory2, SlotCount };

  virtual ~CPlayerInitEquip() = default;
  virtual void Reset();
  virtual void ParseLine(const char* line);
  virtual bool Load();
  // The item id in a slot; empty for nothing (and for a slot out of range).
  const std::string& GetItemId(int slot) const;

  std::array<std::string, SlotCount> itemIds;
};

class CPlayerStartPoint {
 public:
  virtual ~CPlayerStartPoint() = default;
  virtual void Reset();
  virtual bool Load();
  virtual const std::string& GetSceneName() const { return sceneName; }
  const Vector3& GetPosition() const { return position; }
  std::int32_t GetAngle() const { return angle; }

  std::string sceneName;
  Vector3 position;
  std::int32_t angle = 0;
};

CPlayerInitStatus& GetPlayerInitStatus();
CPlayerInitItem& GetPlayerInitItem();
CPlayerInitEquip& GetPlayerInitEquip();
CPlayerStartPoint& GetPlayerStartPoint();
