#include "data/config.h"
#include "world/object_init_info.h"
#include "world/motion_object.h"
#include "world/world_list.h"
#include "world/world_shell.h"

Player::Player(CWorld& world, const ObjectInitInfo& info) : MotionObject(world, info) {
  attackMode = false;
  runMode = false;
  logsEquipment_ = true;
  equip_->SetLogged(true);
  SetAngleY(info.angleY);
}

std::int32_t Player::Update() {
  Control();
  StepCharacter();
  return alive_;
}

void Player::Control() {}

void Player::EndAttack() {}

void Player::EndDamage() {}

void Player::EndDeath() {}

void Player::Operate() {}

void Player::DrawStatus() {
  IGraphicsDevice* device = world_.Shell().GetDevice();
  if (device != nullptr && GetConfig().playerSimplicityStatus) status_.DrawLabel(*device);
}
