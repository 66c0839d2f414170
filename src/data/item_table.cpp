/*
 * Turns key and value lines into item records and answers questions about an item by its name.
 * Load passes the record vector to LoadTable, and the getters go through Find, then substitute a
 * neutral value when it returns null. Until the table is loaded, and again after the reset at the
 * end has run, lookups therefore give only those neutral values.
 */
#include "data/item_table.h"

#include "core/process_state.h"
#include "data/convert.h"
#include "data/table_loader.h"

// The comparison is exact, so letter case counts. "either_hand" gives 3, the bits 1 and 2
// together, while "both_hands" gives its own bit 4: a test for the right-hand bit matches the
// first and not the second.
std::int32_t EquipPartFromWord(const std::string& word) {
  struct Word {
    const char* text;
    std::int32_t value;
  };
  static const Word kWords[] = {
      {"right_hand", EquipRightHand}, {"left_hand", EquipLeftHand}, {"either_hand", EquipEitherHand},
      {"both_hands", EquipBothHands}, {"body", EquipBody},          {"head", EquipHead},
      {"accessory", EquipAccessory},
  };
  for (const Word& w : kWords) {
    if (word == w.text) return w.value;
  }
  return EquipNone;
}

// One line sets at most one field, and a key that never appears leaves the field's default from
// the class.
void CItemDB::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& k = kv.key;
  if (k == "id" || k == "name") {
    name = kv.value;
  } else if (k == "model_id") {
    modelId = kv.value;
  } else if (k == "weapon_type") {
    weaponType = kv.value;
  } else if (k == "price") {
    price = ToInt(kv.value);
  } else if (k == "ap") {
    ap = ToInt(kv.value);
  } else if (k == "dp") {
    dp = ToInt(kv.value);
  } else if (k == "equip_part") {
    equipPart = EquipPartFromWord(kv.value);
  } else if (k == "dispose") {
    dispose = ToBool(kv.value);
  } else if (k == "use" || k == "available") {
    use = ToBool(kv.value);
  } else if (k == "sale") {
    sale = ToBool(kv.value);
  }
}

bool CItemDBMgr::Load() { return LoadTable("item_db.txt", "CItemDBMgr::Load", records_); }

// Linear scan in file order. The pointer refers into records_, so it must not be kept across
// Clear.
const CItemDB* CItemDBMgr::Find(const std::string& name) const {
  for (const CItemDB& record : records_) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

std::int32_t CItemDBMgr::GetEquipPart(const std::string& name) const {
  const CItemDB* r = Find(name);
  // EquipNone also comes from a record that fits no slot, so this result does not tell whether the
  // item exists.
  return r != nullptr ? r->equipPart : EquipNone;
}

std::string CItemDBMgr::GetModelId(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr ? r->modelId : std::string();
}

std::string CItemDBMgr::GetWeaponType(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr ? r->weaponType : std::string();
}

std::int32_t CItemDBMgr::GetPrice(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr ? r->price : 0;
}

bool CItemDBMgr::CanDispose(const std::string& name) const {
  const CItemDB* r = Find(name);
  // An absent name gives false, but a record without a "dispose" line gives true, the field's
  // default.
  return r != nullptr && r->dispose;
}

bool CItemDBMgr::IsUsable(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr && r->use;
}

bool CItemDBMgr::CanSell(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr && r->sale;
}

std::int32_t CItemDBMgr::GetAttackBonus(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr ? r->ap : 0;
}

std::int32_t CItemDBMgr::GetDefenceBonus(const std::string& name) const {
  const CItemDB* r = Find(name);
  return r != nullptr ? r->dp : 0;
}

CItemDBMgr& GetItemDBMgr() {
  static CItemDBMgr table;
  return table;
}

namespace {
// The lambda fetches the table when it runs, so no initialization order between the two objects
// matters.
const ProcessStateReset kItemTableReset("item table", ResetStage::Tables, [] { GetItemDBMgr().Clear(); });
}  // namespace
