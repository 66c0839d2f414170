#pragma once
// The item table: every item of the game, from basic_data\item_db.txt (the table syntax of
// data/table_loader.h). An item's name is its identifier everywhere: inventories, the shop,
// equipment and scripts. Loaded once at start-up and never written. Lookups take the first
// record whose name equals the given one exactly; an absent name gives 0, "" or false.

#include <cstdint>
#include <string>
#include <vector>

// Where an item can be equipped: the bits of an item's equip part.
enum EquipPart : std::int32_t {
  EquipNone = 0,
  EquipRightHand = 1,
  EquipLeftHand = 2,
  EquipEitherHand = 3,  // right and left
  EquipBothHands = 4,   // held in the right-hand slot, occupies both hands
  EquipBody = 8,
  EquipHead = 16,
  EquipAccessory = 32,
};

// The value of an "equip_part" word; any other word gives EquipNone (an item that fits no slot).
std::int32_t EquipPartFromWord(const std::string& word);

class CItemDB {
 public:
  virtual ~CItemDB() = default;
  // "id" and "name" both set the name (the later line wins); "use" and "available" both set
  // usable. Unknown keys and lines without '=' are ignored.
  virtual void ParseLine(const char* line);

  std::string name;
  std::string modelId;
  std::string weaponType;
  std::int32_t price = 0;
  std::int32_t ap = 0;
  std::int32_t dp = 0;
  std::int32_t equipPart = EquipNone;
  bool dispose = true;
  bool use = false;
  bool sale = true;
};

class CItemDBMgr {
 public:
  virtual ~CItemDBMgr() = default;
  // Reads the table (records in file order). When the file cannot be opened: "not open file" on
  // standard output, the file-open box captioned "CItemDBMgr::Load", and false.
  virtual bool Load();
  const CItemDB* Find(const std::string& name) const;
  std::int32_t GetEquipPart(const std::string& name) const;
  std::string GetModelId(const std::string& name) const;
  std::string GetWeaponType(const std::string& name) const;
  std::int32_t GetPrice(const std::string& name) const;
  bool CanDispose(const std::string& name) const;
  bool IsUsable(const std::string& name) const;
  bool CanSell(const std::string& name) const;
  // The record's ap / dp, 0 for an absent name.
  std::int32_t GetAttackBonus(const std::string& name) const;
  std::int32_t GetDefenceBonus(const std::string& name) const;

  const std::vector<CItemDB>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<CItemDB> records_;
};

// The process-wide item table.
CItemDBMgr& GetItemDBMgr();
