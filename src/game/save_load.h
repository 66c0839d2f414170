#pragma once
// Saving and loading a play-through: eight slots, files "save1.txt" ... "save8.txt" (binary, the
// layout of game/save_format.h) in the save folder (game/save_folder.h).
//
// A save writes the player's status, the money, the player's place and heading, the scene, the
// play time, the inventory, the player's equipment and the global variables, replacing the slot's
// file whole or not at all (data/atomic_write.h); a failure shows its box and leaves the old
// file as it was. Loading a game reads the whole file first, then builds a fresh session's world
// from it; only when the build has succeeded do the items and the variables arrive and does play
// start, so a load that fails changes nothing of the game it was started from.
//
// The event log gets "save FILE ok|failed" and "load FILE ok|missing|failed".

#include <memory>
#include <string>

#include "game/inventory.h"
#include "game/save_format.h"
#include "game/select.h"
#include "script/variable.h"
#include "world/equipment.h"

inline constexpr int kSaveSlotCount = 8;

// "save" + slot + ".txt" for the slots 1 ... 8.
std::string SaveFileName(int slot);

class CSavePlayer {
 public:
  virtual ~CSavePlayer() = default;
  // The session's play-through into the save folder's file of that name. False, after the box
  // (a file that cannot be created: the file-open box; a failed write: the failure box), when the
  // file could not be written, or when there is no player.
  virtual bool Save(const std::string& fileName);
};

class CLoadPlayer {
 public:
  virtual ~CLoadPlayer() = default;
  // Reads the save folder's file of that name into the record (its targets filled, ReadSave).
  // False, silently, when the file cannot be opened; any file that opens is read.
  virtual bool Load(const std::string& fileName, CLoadPlayerInfo& record);
};

// A save read whole and held until the world is built from it: the record with every target, the
// items, the fresh equipment that the player is to get and the global variables.
struct CSavedGame {
  CSavedGame();
  CSavedGame(const CSavedGame&) = delete;
  CSavedGame& operator=(const CSavedGame&) = delete;

  CLoadPlayerInfo record;
  CItemMgr items;
  std::unique_ptr<CEquipMgr> equip;
  CVariable globals;
};

// Loads the slot's file into a fresh session and starts play there. False when the file cannot
// be opened ("missing") or the world cannot be built from it ("failed", after the builder's box);
// the game in force is then left exactly as it was.
bool LoadGame(const std::string& fileName);

// The slot list of the three slot screens (the load list, the main menu's save list, the save
// point's list): set up (1 x 8 cells of 180 x 32, the small font, centred) and filled with "N:" +
// the save's summary, or "N:no data" when its file cannot be opened; every cell's id is its file
// name.
CSelectMgr& FillSlotList(SelectListId id);
