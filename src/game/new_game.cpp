/*
 * Copies the start data into the play-through's records. Items and equipment are emptied first, so
 * nothing held before carries over.
 */
#include "game/new_game.h"

#include "data/start_data.h"
#include "game/inventory.h"
#include "world/equipment.h"
#include "world/money.h"
#include "world/status.h"

void ApplyTo(const CPlayerInitStatus& start, CStatusMgr& status, CMoney& money) {
  status.name = start.name;
  status.maxHp = start.maxHp;
  status.hp = start.hp;
  status.attack = start.ap;
  status.defence = start.dp;
  status.level = start.lv;
  status.expToNext = start.exp;
  money.SetAmount(start.gold);
}

void ApplyTo(const CPlayerInitItem& start, CItemMgr& items) {
  items.Clear();
  // Entries go through AddItem, so a name listed twice with 2 and 3 becomes one item of 5.
  for (const CPlayerInitItem::Entry& entry : start.GetEntries()) items.AddItem(entry.itemId, entry.count);
}

void ApplyTo(const CPlayerInitEquip& start, CEquipMgr& equip) {
  equip.Reset();
  for (int slot = 0; slot < CPlayerInitEquip::SlotCount; ++slot) equip.SetItem(slot, start.GetItemId(slot));
}
