/*
 * Moves items between the inventory and the equipment slots: the new item leaves the inventory
 * first, the old ones go back, and the slot is written last.
 */
#include "game/equip_rules.h"

#include "data/item_table.h"
#include "game/inventory.h"
#include "world/equipment.h"

namespace {

bool IsTwoHanded(const std::string& name) { return (GetItemDBMgr().GetEquipPart(name) & EquipBothHands) != 0; }

void ReturnToInventory(CItemMgr& items, const std::string& name) { items.AddItem(name, 1); }

}  // namespace

std::int32_t SlotMask(std::int32_t slot) {
  // Indexed by slot number, so the order must follow the slot enum.
  static const std::int32_t kMasks[EquipSlotCount] = {EquipRightHand | EquipBothHands, EquipLeftHand, EquipBody,
                                                      EquipHead, EquipAccessory, EquipAccessory};
  if (slot < 0 || slot >= EquipSlotCount) return 0;
  return kMasks[slot];
}

bool EquipFromInventory(CEquipMgr& equip, CItemMgr& items, std::int32_t slot, const std::string& name) {
  if (slot < 0 || slot >= equip.Count()) return false;
  const bool nothing = name.empty() || name == kEmptySlotName;
  // Tested before the first change, so a refusal leaves both managers untouched.
  if (!nothing && items.CountOf(name) < 1) return false;

  items.AddItem(name, -1);
  if (slot == SlotRightHand || slot == SlotLeftHand) {
    const std::string right = equip.GetRightHandName();
    const std::string left = equip.GetLeftHandName();
    // Example: with a two-handed item in the right hand, a one-handed item for the left sends the
    // first back, clears both hands and then fills only the left.
    if (IsTwoHanded(right) || IsTwoHanded(left) || IsTwoHanded(name)) {
      ReturnToInventory(items, right);
      ReturnToInventory(items, left);
      equip.SetItem(SlotRightHand, "");
      equip.SetItem(SlotLeftHand, "");
    } else {
      ReturnToInventory(items, equip.GetItemName(slot));
    }
  } else {
    ReturnToInventory(items, equip.GetItemName(slot));
  }
  equip.SetItem(slot, name);
  return true;
}
