#pragma once
// The characters: animated world objects with a motion controller, dynamics, a status, an
// equipment and a round shadow. NPC adds its AI (arriving with the AI), Player the two flags of
// its control. A character is scaled so that it stands exactly its model-table height tall.

#include <memory>
#include <string>

#include "collision/dynamics.h"
#include "collision/round_shadow.h"
#include "model/motion_controller.h"
#include "world/equipment.h"
#include "world/object.h"
#include "world/status.h"

class MotionObject : public IObject, public IMotionOwner, public IStatusOwner {
 public:
  // IObject's construction, then: the personal id; radius and height 1.0, or with a model the
  // model table's radius and height and the scale factor height / model height (1 when the model
  // has no height); the status from the character table, an empty equipment, the motion
  // controller, the dynamics (gravity from the configuration, the radius as speed limit) and the
  // round-shadow record.
  MotionObject(CWorld& world, const ObjectInitInfo& info);
  ~MotionObject() override;

  bool IsMotionObject() const override { return true; }
  // The model posed at the motion's current frame, drawn at the world matrix, then the
  // equipment's weapons.
  void Draw(CRenderInfo& info) override;
  void DrawShadow() override;
  // The status label while the configuration's simplicity_status is on.
  void DrawStatus() override;

  // Rotation about Y by minus the model table's default_angle_y, times the posture's matrix.
  Matrix GetWorldMatrix() const override;
  Vector3 GetPosition() const override { return IObject::GetPosition(); }
  const std::string& GetModelId() const override { return IObject::GetModelId(); }

  CDynamics& GetDynamics() { return *dynamics_; }
  const CDynamics& GetDynamics() const { return *dynamics_; }
  MotionController& GetMotionController() { return *motion_; }
  const MotionController& GetMotionController() const { return *motion_; }
  CStatusMgr& GetStatus() { return status_; }
  const CStatusMgr& GetStatus() const { return status_; }
  CRoundShadowInfo& GetRoundShadowInfo() { return shadow_; }
  const CRoundShadowInfo& GetRoundShadowInfo() const { return shadow_; }
  // Takes over the given equipment and frees the previous one (a loaded game's); null gives an
  // empty one, so that the character always has an equipment to draw and to ask.
  void SetEquip(std::unique_ptr<CEquipMgr> equip);
  bool IsOnGround() const { return onGround_; }
  void SetOnGround(bool onGround) { onGround_ = onGround; }

  // IStatusOwner.
  CEquipMgr* GetEquip() const override { return equip_.get(); }
  float GetHeight() const override { return height_; }
  bool FindBoneMatrix(const std::string& boneName, Matrix& out) const override;
  const std::string& GetPersonalId() const override { return personalId_; }

  // The movement of a frame after any control: CFreeFall, CCollisionChara,
  // CollisionForRoundShadow, the collider's Update and the motion controller's Update.
  void StepCharacter();

  // IMotionOwner.
  std::string GetRightHandName() const override;
  std::string GetLeftHandName() const override;
  // An attack frame: the attack check with the sphere of that collision-shape record (carried
  // out with the actions; until then nothing).
  void Attack(const std::string& shapeId) override;

 protected:
  std::string personalId_;
  float height_ = 1.0f;
  bool onGround_ = false;
  std::unique_ptr<CDynamics> dynamics_;
  CStatusMgr status_;
  std::unique_ptr<CEquipMgr> equip_;
  CRoundShadowInfo shadow_;
  std::unique_ptr<MotionController> motion_;
  // The player's equipment logs its changes, also after SetEquip.
  bool logsEquipment_ = false;
};

class MyAI;

class NPC : public MotionObject {
 public:
  // MotionObject's construction, then its AI.
  NPC(CWorld& world, const ObjectInitInfo& info);
  ~NPC() override;
  const char* ClassName() const override { return "NPC"; }
  // StepCharacter; returns alive.
  std::int32_t Update() override;
  // The end of its death (Die), damage ("dead" below 1 hit point, else "idle") and attack
  // ("idle") motions; otherwise, with control on, one step of its AI. A looping death motion
  // never ends.
  void Behave() override;
  MyAI& GetAI() { return *ai_; }
  const MyAI& GetAI() const { return *ai_; }

 private:
  // Kill (the world removes it at its next update), the "if_dead_npc" notice with the unique id
  // (none for an empty one), and when the player killed it the world player's reward for the
  // personal id, paid into the shell's money ("reward PERSONAL_ID EXP GOLD").
  void Die();

  std::unique_ptr<MyAI> ai_;
};

class Player : public MotionObject {
 public:
  // MotionObject's construction, then the two flags cleared and SetAngleY(the record's angle Y).
  Player(CWorld& world, const ObjectInitInfo& info);
  const char* ClassName() const override { return "Player"; }
  // Control, then StepCharacter; returns alive.
  std::int32_t Update() override;
  // The end of its death, damage or attack motion; otherwise, with control on, Operate.
  virtual void Control();
  virtual void EndAttack();
  virtual void EndDamage();
  // Control off, the select cursor and the game-over screen, once the death motion finished.
  virtual void EndDeath();
  // Walking, running, sideways and back steps (W S D A, held including the release frame), the
  // jump and its early release (V), attack mode's cursor and click or else the search (GrabObject),
  // the main menu (right click), and the attack and run mode toggles (Q, R).
  virtual void Operate();
  // The status label while player_simplicity_status is on.
  void DrawStatus() override;
  bool IsPlayer() const override { return true; }

  bool attackMode = false;
  bool runMode = false;

 private:
  // "run" in run mode, else "walk".
  void RunOrWalk();
};
