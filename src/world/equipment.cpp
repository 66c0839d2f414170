/*
 * Keeps what a character has equipped and turns it into drawn weapons and bonus totals. Setting a
 * slot by name resolves the item's model id and model record once, so drawing uses the stored
 * pointer, while the bonus sums ask the item table by name on each call. A slot's position in the
 * list is its slot number.
 */
#include "world/equipment.h"

#include "core/geometry.h"
#include "core/math.h"
#include "data/event_log.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "model/model_db.h"
#include "model/model_draw.h"
#include "world/status.h"

void CEquip::SetItem(const std::string& name) {
  itemName = name;
  modelId = GetItemDBMgr().GetModelId(name);
  model = ModelDBCntr::Get().Find(modelId);
}

void CEquip::DrawAttached(IGraphicsDevice& device, const IStatusOwner& owner, std::int32_t slotIndex) const {
  if (model == nullptr || model->model == nullptr) return;
  if (slotIndex != SlotRightHand && slotIndex != SlotLeftHand) return;
  Matrix bone;
  if (!owner.FindBoneMatrix(slotIndex == SlotRightHand ? "Weapon_R" : "Weapon_L", bone)) return;
  CRenderInfo info;
  // Bone first, then the owner's world matrix, so the weapon follows the hand into the scene.
  // Scale comes off the product, so a character's own scaling does not resize its weapon.
  info.world = RemoveScale(bone * owner.GetWorldMatrix());
  info.pass = model->shadingPass;
  DrawModel(device, *model->model, &model->textures, info);
}

CEquipMgr::CEquipMgr() { Reset(); }

void CEquipMgr::Reset() {
  slots_.clear();
  for (int i = 0; i < EquipSlotCount; ++i) AddSlot(kEmptySlotName);
}

void CEquipMgr::DrawWeapons(IGraphicsDevice& device, const IStatusOwner& owner) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].DrawAttached(device, owner, static_cast<std::int32_t>(i));
}

void CEquipMgr::SetItem(std::int32_t index, const std::string& name) {
  if (index < 0 || index >= Count()) return;
  slots_[static_cast<std::size_t>(index)].SetItem(name);
  if (logged_) EventLog::Get().Write("equip", std::to_string(index) + " " + SjisToUtf8(name));
}

std::string CEquipMgr::GetItemName(std::int32_t index) const {
  if (index < 0 || index >= Count()) return "nothing";
  return slots_[static_cast<std::size_t>(index)].itemName;
}

std::string CEquipMgr::GetModelId(std::int32_t index) const {
  if (index < 0 || index >= Count()) return "nothing";
  return slots_[static_cast<std::size_t>(index)].modelId;
}

std::int32_t CEquipMgr::GetAttackBonus() const {
  // Summed in 64 bits so the clamp sees the true total: two bonuses of 2,000,000,000 give
  // 2,147,483,647, not a wrapped negative.
  std::int64_t sum = 0;
  for (const CEquip& slot : slots_) sum += GetItemDBMgr().GetAttackBonus(slot.itemName);
  return ClampToInt32(sum);
}

std::int32_t CEquipMgr::GetDefenceBonus() const {
  std::int64_t sum = 0;
  for (const CEquip& slot : slots_) sum += GetItemDBMgr().GetDefenceBonus(slot.itemName);
  return ClampToInt32(sum);
}

void CEquipMgr::AddSlot(const std::string& text) {
  CEquip slot;
  // The text goes to the model id only, so after Reset GetItemName gives "" but GetModelId gives
  // "----".
  slot.modelId = text;
  slots_.push_back(std::move(slot));
}
