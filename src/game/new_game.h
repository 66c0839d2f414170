#pragma once
// A new game from the player's start data (data/start_data.h): the start status and money, the
// starting items and the starting equipment applied to the play-through's own records.

class CEquipMgr;
class CItemMgr;
class CMoney;
class CPlayerInitEquip;
class CPlayerInitItem;
class CPlayerInitStatus;
class CStatusMgr;

// Name, hit points and their maximum, attack, defence, level and experience to the next level
// into status; the gold into money (clamped into its range).
void ApplyTo(const CPlayerInitStatus& start, CStatusMgr& status, CMoney& money);
// Empties items, then adds every entry in file order.
void ApplyTo(const CPlayerInitItem& start, CItemMgr& items);
// Resets the equipment, then puts each slot's id into its slot (an empty id empties it).
void ApplyTo(const CPlayerInitEquip& start, CEquipMgr& equip);
