#include "core/keys.h"
#include "data/config.h"
#include "world/actions.h"
#include "world/object_init_info.h"
#include "world/motion_object.h"
#include "world/world_list.h"
#include "world/world_shell.h"

namespace {

// A key acts in every frame it is down and in the frame of its release (-1).
bool Held(const IWorldShell& shell, int key) { return shell.KeyHold(key) != 0; }
bool Pressed(const IWorldShell& shell, int key) { return shell.KeyHold(key) == 1; }
bool Released(const IWorldShell& shell, int key) { return shell.KeyHold(key) == -1; }

constexpr int kKeyW = 'W';
constexpr int kKeyS = 'S';
constexpr int kKeyD = 'D';
constexpr int kKeyA = 'A';
constexpr int kKeyV = 'V';
constexpr int kKeyQ = 'Q';
constexpr int kKeyR = 'R';

}  // namespace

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

void Player::Control() {
  // The end of a running attack, damage or death motion is watched even with control off, so
  // that a script's "off" never leaves the player stuck in one.
  if (motion_->IsDead()) {
    EndDeath();
  } else if (motion_->IsDamage()) {
    EndDamage();
  } else if (motion_->IsAttack()) {
    EndAttack();
  } else if (world_.Shell().IsControlEnabled()) {
    Operate();
  }
}

void Player::EndAttack() {
  if (motion_->IsEnd()) motion_->Idle();
}

void Player::EndDamage() {
  if (!motion_->IsEnd()) return;
  if (status_.GetHp() < 1) {
    motion_->Dead();
  } else {
    motion_->Idle();
  }
}

void Player::EndDeath() {
  if (motion_->IsEnd()) world_.Shell().StartGameOver();
}

void Player::Operate() {
  IWorldShell& shell = world_.Shell();
  const CConfigDB& config = GetConfig();
  const Vector3 front = GetFront();
  const Vector3 right = GetRight();

  const bool w = Held(shell, kKeyW);
  const bool s = Held(shell, kKeyS);
  const bool d = Held(shell, kKeyD);
  const bool a = Held(shell, kKeyA);
  // Each key adds its own vector, so opposite keys cancel; the last motion asked for wins.
  if (w) {
    RunOrWalk();
    const Vector3 v = front * (runMode ? config.runSpeed : config.walkSpeed);
    dynamics_->AddVelocity(v.x, v.y, v.z);
  }
  if (s) {
    RunOrWalk();
    const Vector3 v = front * -(runMode ? config.backRunSpeed : config.backWalkSpeed);
    dynamics_->AddVelocity(v.x, v.y, v.z);
  }
  const float sideways = runMode ? config.runSidewaysSpeed : config.walkSidewaysSpeed;
  if (d) {
    motion_->WalkSideways();
    const Vector3 v = right * sideways;
    dynamics_->AddVelocity(v.x, v.y, v.z);
  }
  if (a) {
    motion_->WalkSideways();
    const Vector3 v = right * -sideways;
    dynamics_->AddVelocity(v.x, v.y, v.z);
  }

  if (Pressed(shell, kKeyV)) {
    if (onGround_) {
      onGround_ = false;
      dynamics_->AddVelocityY(config.jumpingPower);
    }
  } else if (Released(shell, kKeyV) && !onGround_) {
    // Letting go early cuts the rise short; a fall is left as it is.
    const float vy = dynamics_->GetVelocityY();
    if (vy > 0.0f) dynamics_->SetVelocityY(vy / 2.0f);
  }

  if (!w && !s && !d && !a) motion_->Idle();

  if (attackMode) {
    shell.SetCursorKind(-1);
    if (Pressed(shell, vk::LButton)) motion_->Attack();
  } else {
    GrabObject().Execute(*this);
  }

  if (Pressed(shell, vk::RButton)) {
    shell.OpenMainMenu();
    shell.PlaySound("cancel");
  }

  if (Pressed(shell, kKeyQ)) attackMode = !attackMode;
  if (Pressed(shell, kKeyR)) runMode = !runMode;
}

void Player::RunOrWalk() {
  if (runMode) {
    motion_->Run();
  } else {
    motion_->Walk();
  }
}

void Player::DrawStatus() {
  IGraphicsDevice* device = world_.Shell().GetDevice();
  if (device != nullptr && GetConfig().playerSimplicityStatus) status_.DrawLabel(*device);
}
