#pragma once
// The windows of the main menu other than the top menu and the save list: the item list and its
// choice between using and discarding, the status window, and the equipment window with its slot
// list and the choice of what to put in a slot. Each is a sub-state of the main menu (screens.h);
// they act on the player's inventory, status and equipment of the session in force and consult
// the item table. Every list is rebuilt after every change, so the counts and slot names shown
// are always current.
//
// Using an item returns to play with control still off and posts ("if_use_item", name) on the
// event board; the item is not consumed, and the common script's handler decides what it does
// and gives control back (the script command "on"). Equipping follows the hand rules of
// equip_rules.h.

#include <cstdint>
#include <string>

// What the player picked in the windows; lives in the session until the next choice.
struct ItemWindowChoice {
  std::string item;             // the item picked in the item list, for the item action
  std::int32_t slot = 0;        // the slot picked in the equipment-slot list (0 ... 5)
  std::string slotItem;         // the name that slot showed
};

// Registers the windows of sub-states 1 to 5 with the main menu. OpenMainMenu calls it, so the
// menu has them whenever it opens.
void InstallItemWindows();

// Set-ups. The item list: the player's items with their counts (the first 16). The item action:
// "使う" ID_Use, "捨てる" ID_Delete. The slot list: one cell per equipment slot, captioned with
// the name it holds. The equipment choice: the player's items whose equip part fits the chosen
// slot's mask.
void SetUpItemList();
void SetUpItemAction();
void SetUpEquipSlots();
void SetUpEquipChoice();

// The sub-states' updates: 1 item list, 2 item action, 3 status, 4 equipment choice, 5 slots.
void UpdateItemList();
void UpdateItemAction();
void UpdateStatusStep();
void UpdateEquipChoice();
void UpdateEquipSlots();

// Sub-state 3: the player's status window (nothing without a player).
void DrawStatusStep();
// Sub-state 5: the slot list, then the six slot labels to its left.
void DrawEquipSlots();

const ItemWindowChoice& GetItemWindowChoice();
