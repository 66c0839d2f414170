#pragma once
// Equipping from the inventory, as the equipment window does it: what goes into a slot comes out
// of the inventory and what the change takes off goes back, so the items of the inventory and
// of the equipment together stay the same. A two-handed item (equip part bit 4) sits in the
// right-hand slot and occupies both hands.

#include <cstdint>
#include <string>

class CEquipMgr;
class CItemMgr;

// The equip-part bits that a slot accepts: right hand 5 (right_hand or both_hands), left hand 2,
// body 8, head 16, accessories 32; 0 for an index out of range.
std::int32_t SlotMask(std::int32_t slot);

// Puts name (which may be "" to empty the slot) into slot: one of it leaves the inventory; for a
// hand slot, when either hand holds a two-handed item or the new item is one, both hand items go
// back to the inventory and both hands are emptied first; otherwise the slot's old item goes
// back. False, changing nothing, for a slot out of range or a name the inventory does not hold.
bool EquipFromInventory(CEquipMgr& equip, CItemMgr& items, std::int32_t slot, const std::string& name);
