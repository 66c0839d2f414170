/*
 * Passes a motion's weapon-type lookups and sounds straight to the process-wide tables, keeping no
 * state.
 */
#include "game/motion_context.h"

#include "data/item_table.h"
#include "sound/sound_table.h"

std::string CGameMotionContext::WeaponTypeOf(const std::string& itemName) const {
  return GetItemDBMgr().GetWeaponType(itemName);
}

void CGameMotionContext::PlaySound(const std::string& soundId) { GetSoundDBMgr().Play(soundId); }
