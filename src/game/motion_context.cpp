/*
 * Forwards motion sounds to the sound table and reports no weapon types.
 */
#include "game/motion_context.h"

#include "sound/sound_table.h"

std::string CGameMotionContext::WeaponTypeOf(const std::string&) const { return {}; }

void CGameMotionContext::PlaySound(const std::string& soundId) { GetSoundDBMgr().Play(soundId); }
