#pragma once
// The motion context of the real program: motion sound frames play through the sound table
// (which logs "sound ID"), and weapon types come from the item table, so a motion picks the
// record for the weapons held (an empty hand, or an item without a weapon type, is bare-handed).

#include <string>

#include "model/motion_controller.h"

class CGameMotionContext : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string& itemName) const override;
  void PlaySound(const std::string& soundId) override;
};
