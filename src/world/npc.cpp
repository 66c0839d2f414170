/*
 * Runs a non-player character: Update moves it, and Behave lets a death, damage or attack motion
 * finish before the AI gets its turn. Death takes several calls: a damage motion ends, hit points
 * below 1 start the death motion, and the end of that motion leads to Die.
 */
#include <string>

#include "data/event_log.h"
#include "data/personal_table.h"
#include "data/sjis.h"
#include "world/ai.h"
#include "world/motion_object.h"
#include "world/world_list.h"
#include "world/world_shell.h"

NPC::NPC(CWorld& world, const ObjectInitInfo& info) : MotionObject(world, info), ai_(std::make_unique<MyAI>(*this)) {}

NPC::~NPC() = default;

std::int32_t NPC::Update() {
  StepCharacter();
  return alive_;
}

void NPC::Behave() {
  if (motion_->IsDead()) {
    if (motion_->IsEnd()) Die();
  } else if (motion_->IsDamage()) {
    if (!motion_->IsEnd()) return;
    if (status_.GetHp() < 1) {
      motion_->Dead();
    } else {
      motion_->Idle();
    }
  } else if (motion_->IsAttack()) {
    if (motion_->IsEnd()) motion_->Idle();
  } else if (world_.Shell().IsControlEnabled()) {
    ai_->Update();
  }
}

void NPC::Die() {
  // Only clears alive_, so the rest of Die can still use the object.
  Kill();
  IWorldShell& shell = world_.Shell();
  shell.PostEvent("if_dead_npc", uniqueId_);
  // Only the player's own blow pays; a character felled by another one gives nothing.
  Player* player = world_.GetPlayer();
  if (!killedByPlayer_ || player == nullptr) return;
  const CPersonalDB* record = GetPersonalDBMgr().Find(personalId_);
  // A personal id without a record is logged with 0 for both values.
  EventLog::Get().Write("reward", SjisToUtf8(personalId_) + " " + std::to_string(record != nullptr ? record->exp : 0) +
                                      " " + std::to_string(record != nullptr ? record->gold : 0));
  player->GetStatus().Reward(personalId_, shell.GetMoney());
}
