/*
 * Ties the status to its owner and keeps equipment that is never null, marked logged.
 */
#include "game/session_player.h"

CSessionPlayer::CSessionPlayer() : equip_(std::make_unique<CEquipMgr>()) {
  status_.owner = this;
  equip_->SetLogged(true);
}

void CSessionPlayer::SetEquip(std::unique_ptr<CEquipMgr> equip) {
  equip_ = equip != nullptr ? std::move(equip) : std::make_unique<CEquipMgr>();
  equip_->SetLogged(true);
}
