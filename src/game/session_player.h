#pragma once
// The player character's RPG records, held by the session: its status and its equipment, with
// the player as their owner. The world's player object takes these over when it arrives; until
// then the player has no place in a scene (position at the origin, no skeleton).

#include <memory>
#include <string>

#include "world/equipment.h"
#include "world/status.h"

class CSessionPlayer : public IStatusOwner {
 public:
  CSessionPlayer();
  CSessionPlayer(const CSessionPlayer&) = delete;
  CSessionPlayer& operator=(const CSessionPlayer&) = delete;

  CEquipMgr* GetEquip() const override { return equip_.get(); }
  Vector3 GetPosition() const override { return {}; }
  float GetHeight() const override { return 1.0f; }
  Matrix GetWorldMatrix() const override { return MatrixIdentity(); }
  bool FindBoneMatrix(const std::string&, Matrix&) const override { return false; }
  const std::string& GetPersonalId() const override { return personalId_; }

  CStatusMgr& GetStatus() { return status_; }
  const CStatusMgr& GetStatus() const { return status_; }
  // Takes over the given equipment and frees the previous one (a loaded game's).
  void SetEquip(std::unique_ptr<CEquipMgr> equip);

 private:
  std::string personalId_;
  CStatusMgr status_;
  std::unique_ptr<CEquipMgr> equip_;
};
