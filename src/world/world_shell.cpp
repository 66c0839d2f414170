/*
 * Gives worlds that nothing plays a motion context without weapons or sounds and a purse, both
 * function-local statics shared by all headless shells.
 */
#include "world/world_shell.h"

#include "model/motion_controller.h"
#include "world/money.h"

namespace {

class SilentMotions : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string&) const override { return {}; }
  void PlaySound(const std::string&) override {}
};

}  // namespace

IMotionContext& CHeadlessShell::GetMotionContext() {
  static SilentMotions motions;
  return motions;
}

CMoney& CHeadlessShell::GetMoney() {
  static CMoney money;
  return money;
}
