#pragma once
// The status of one character: name, hit points, base attack and defence, level and the
// experience still needed for the next level, with the reward and level-up rule and the name
// label drawn over the character. The owner is the character itself (a world object), reached
// through IStatusOwner; attack and defence add the owner's current equipment bonuses, asked for
// at every call, because loading a save replaces (and frees) a character's equipment.
//
// Sums that can pass the int32 range (hit points, level x coefficient, experience, ranges added
// to attack, defence and hit points) are formed in 64 bits and clamped.

#include <cstdint>
#include <string>

#include "core/math.h"

class CEquipMgr;
class CMoney;
class IGraphicsDevice;

// What a status and an equipment need of the character that owns them.
class IStatusOwner {
 public:
  virtual ~IStatusOwner() = default;
  // The equipment in force (null for none); never to be kept across frames.
  virtual CEquipMgr* GetEquip() const = 0;
  virtual Vector3 GetPosition() const = 0;
  virtual float GetHeight() const = 0;
  virtual Matrix GetWorldMatrix() const = 0;
  // The world matrix (in model space, before the owner's world matrix) of the bone with exactly
  // that name in the owner's model skeleton as currently posed; false when there is none.
  virtual bool FindBoneMatrix(const std::string& boneName, Matrix& out) const = 0;
  virtual const std::string& GetPersonalId() const = 0;
};

class CStatusMgr {
 public:
  // Name empty, every value 0, experience to the next level 10; no owner.
  CStatusMgr() = default;
  // As above, then name, hit points, attack, defence and level from the character table's record
  // of personalId when there is one.
  CStatusMgr(IStatusOwner* owner, const std::string& personalId);
  virtual ~CStatusMgr() = default;
  CStatusMgr(const CStatusMgr&) = default;
  CStatusMgr& operator=(const CStatusMgr&) = default;

  // The name and "Hp:%d/%d" in the small font above the owner, only while the raised point's view
  // depth is within 1 ... 10.
  virtual void DrawLabel(IGraphicsDevice& device) const;
  // Hit points += delta, then within 0 ... the maximum.
  virtual void AddHp(std::int64_t delta);
  virtual std::int32_t GetHp() const { return hp; }
  // Base + the owner's equipment bonus (none without an owner or an equipment).
  virtual std::int32_t GetAttack() const;
  virtual std::int32_t GetDefence() const;
  // The reward for defeating the character characterId, paid into money, with its level-ups:
  // nothing when lv_coefficient <= 0, at level 0 or below, at max_lv or above (no money either)
  // or for an absent id. Otherwise the gold is added, |exp| is taken from the experience to the
  // next level, "level_up" plays once when that reaches 0 or less, and then at most 99 passes
  // raise the level while the experience is 0 or less and the level is below max_lv; each adds
  // level x lv_coefficient to the experience and draws ap_up_range, dp_up_range and
  // hp_up_range in that order on the game's random generator; hit points refill. Writes
  // "level OLD NEW" when the level changed.
  virtual void Reward(const std::string& characterId, CMoney& money);

  IStatusOwner* owner = nullptr;
  std::string name;
  std::int32_t maxHp = 0;
  std::int32_t hp = 0;
  std::int32_t attack = 0;
  std::int32_t defence = 0;
  std::int32_t level = 0;
  std::int32_t expToNext = 10;
};
