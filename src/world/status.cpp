/*
 * Works out a character's fighting values, applies rewards with their level-ups, and draws the
 * label. Base values are copied from the character table at construction and grow in Reward.
 * Equipment bonuses are added per query and never stored, so the base values stay free of them.
 */
#include "world/status.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/math.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/personal_table.h"
#include "render/device_geometry.h"
#include "render/font.h"
#include "sound/sound_table.h"
#include "world/equipment.h"
#include "world/money.h"

namespace {
// Caps the levels gained from one reward. If the loop stops here with expToNext still at 0 or
// below, the next reward that gets past the early returns carries on from there.
constexpr int kMaxLevelUpPasses = 99;
}  // namespace

CStatusMgr::CStatusMgr(IStatusOwner* statusOwner, const std::string& personalId) : owner(statusOwner) {
  const CPersonalDB* record = GetPersonalDBMgr().Find(personalId);
  // An unknown id keeps the defaults, including level 0, at which Reward does nothing.
  if (record == nullptr) return;
  name = record->id;
  maxHp = record->maxHp;
  hp = record->hp;
  attack = record->ap;
  defence = record->dp;
  level = record->level;
}

void CStatusMgr::AddHp(std::int64_t delta) {
  // With 80 of 100 hit points, a delta of 50 gives 130 and ends at 100.
  std::int64_t value = std::int64_t{hp} + delta;
  if (value < 0) value = 0;
  if (value > maxHp) value = maxHp;
  // A negative maximum (bad data) leaves 0 ... max empty: 0 wins, as the lower clamp comes last.
  if (value < 0) value = 0;
  hp = static_cast<std::int32_t>(value);
}

std::int32_t CStatusMgr::GetAttack() const {
  const CEquipMgr* equip = owner != nullptr ? owner->GetEquip() : nullptr;
  return ClampToInt32(std::int64_t{attack} + (equip != nullptr ? equip->GetAttackBonus() : 0));
}

std::int32_t CStatusMgr::GetDefence() const {
  const CEquipMgr* equip = owner != nullptr ? owner->GetEquip() : nullptr;
  return ClampToInt32(std::int64_t{defence} + (equip != nullptr ? equip->GetDefenceBonus() : 0));
}

void CStatusMgr::Reward(const std::string& characterId, CMoney& money) {
  const CConfigDB& config = GetConfig();
  const std::int32_t k = config.lvCoefficient;
  // The early returns come before any change, so a refused reward leaves everything as it was.
  // With k and level above 0, each pass below adds a positive amount to expToNext.
  if (k <= 0) return;
  if (level <= 0) return;
  const std::int32_t maxLv = config.maxLv;
  if (level >= maxLv) return;
  const CPersonalDB* record = GetPersonalDBMgr().Find(characterId);
  if (record == nullptr) return;

  money.Add(record->gold);
  // Widening before llabs keeps the lowest int32 value in range.
  expToNext = ClampToInt32(std::int64_t{expToNext} - std::llabs(std::int64_t{record->exp}));
  if (expToNext <= 0) GetSoundDBMgr().PlayLevelUp();

  const std::int32_t before = level;
  for (int pass = 0; pass < kMaxLevelUpPasses && expToNext <= 0 && level < maxLv; ++pass) {
    // Uses the level before it is raised. At level 1 with k 10 and expToNext 10, an exp of 35
    // gives -25; the passes add 10 and 20, ending at level 3 with 5 to go.
    expToNext = ClampToInt32(std::int64_t{expToNext} + std::int64_t{level} * k);
    level += 1;
    attack = ClampToInt32(std::int64_t{attack} + config.apUpRange.Random());
    defence = ClampToInt32(std::int64_t{defence} + config.dpUpRange.Random());
    maxHp = ClampToInt32(std::int64_t{maxHp} + config.hpUpRange.Random());
    hp = maxHp;
  }
  if (level != before) {
    EventLog::Get().Write("level", std::to_string(before) + " " + std::to_string(level));
  }
}

void CStatusMgr::DrawLabel(IGraphicsDevice& device) const {
  if (owner == nullptr) return;
  Vector3 point = owner->GetPosition();
  point.y += owner->GetHeight();
  const Vector3 view = Vec3TransformCoord(point, device.GetTransform(TransformType::View));
  // Written as a negated range so that a NaN depth is rejected too.
  if (!(view.z >= 1.0f && view.z <= 10.0f)) return;
  const Vector3 screen = WorldToScreen(device, point);
  CFontMgr& font = GetSmallFont();
  const std::int32_t s = font.GetHeight();
  const std::int32_t x = TruncateToInt32(screen.x - 32.0f);
  // With a font height of 16 and screen.y at 300, the name goes at 236 and the hit points at 252.
  const std::int32_t y = TruncateToInt32(screen.y - 4.0f * static_cast<float>(s));
  char hpText[64];
  std::snprintf(hpText, sizeof hpText, "Hp:%d/%d", hp, maxHp);
  CTextDrawScope scope;
  font.DrawText(name, x, y);
  font.DrawText(hpText, x, y + s);
}
