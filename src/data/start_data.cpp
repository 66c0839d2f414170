/*
 * Reads the player's starting values from two data files into four process-wide objects, which the
 * accessors at the end hand out by reference. The three text loaders each open and scan the same
 * file and fill a local object, so their own data is replaced only after a successful load. The
 * start point is read from a binary file straight into its object. A failed open returns false and
 * leaves the earlier values.
 */
#include "data/start_data.h"

#include "data/binary_file.h"
#include "data/convert.h"
#include "data/report.h"
#include "data/table_loader.h"
#include "core/process_state.h"

namespace {
constexpr const char* kInitInfoFile = "player_init_info.txt";
}  // namespace

void CPlayerInitStatus::Reset() { *this = CPlayerInitStatus(); }

void CPlayerInitStatus::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& k = kv.key;
  if (k == "name" || k == "id") {
    name = kv.value;
  } else if (k == "model_id") {
    modelId = kv.value;
  } else if (k == "hp") {
    hp = ToInt(kv.value);
  } else if (k == "max_hp") {
    maxHp = ToInt(kv.value);
  } else if (k == "ap") {
    ap = ToInt(kv.value);
  } else if (k == "dp") {
    dp = ToInt(kv.value);
  } else if (k == "lv") {
    lv = ToInt(kv.value);
  } else if (k == "exp") {
    exp = ToInt(kv.value);
  } else if (k == "gold") {
    gold = ToInt(kv.value);
  }
}

bool CPlayerInitStatus::Load() {
  // Reset only once the file is open: a failed load keeps what an earlier one read.
  CPlayerInitStatus loaded;
  // LoadSingleRecord does not clear its target, so the fresh local object is what gives absent
  // keys their defaults, such as hp 10.
  if (!LoadSingleRecord(kInitInfoFile, "CPlayerInitStatus::Load", loaded)) return false;
  *this = loaded;
  return true;
}

void CPlayerInitItem::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv) || kv.key != "item") return;
  const std::vector<std::string> parts = SplitText(kv.value, ',');
  // A value such as "potion,3" splits into two parts and appends {"potion", 3}; "potion" alone
  // gives one part and is dropped.
  if (parts.size() < 2) return;
  entries.push_back({parts[0], ToInt(parts[1])});
}

bool CPlayerInitItem::Load() {
  CPlayerInitItem loaded;
  if (!LoadSingleRecord(kInitInfoFile, "CPlayerInitItem::Load", loaded)) return false;
  entries = std::move(loaded.entries);
  return true;
}

void CPlayerInitEquip::Reset() {
  for (std::string& id : itemIds) id.clear();
}

void CPlayerInitEquip::ParseLine(const char* line) {
  // The keys stand in the order of the Slot enum, because the index found here is the index into
  // itemIds: "head" is 3, as Head is.
  static const char* const kKeys[SlotCount] = {"right_hand", "left_hand",  "body",
                                               "head",       "accessory1", "accessory2"};
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  for (int slot = 0; slot < SlotCount; ++slot) {
    if (kv.key == kKeys[slot]) {
      itemIds[static_cast<std::size_t>(slot)] = kv.value;
      return;
    }
  }
}

bool CPlayerInitEquip::Load() {
  CPlayerInitEquip loaded;
  if (!LoadSingleRecord(kInitInfoFile, "CPlayerInitEquip::Load", loaded)) return false;
  itemIds = loaded.itemIds;
  return true;
}

const std::string& CPlayerInitEquip::GetItemId(int slot) const {
  // Static, so that the returned reference outlives the call when the slot is out of range.
  static const std::string kNone;
  return slot >= 0 && slot < SlotCount ? itemIds[static_cast<std::size_t>(slot)] : kNone;
}

void CPlayerStartPoint::Reset() {
  sceneName.clear();
  position = Vector3{};
  angle = 0;
}

bool CPlayerStartPoint::Load() {
  const std::string path = BasicDataPath("start_point.txt");
  std::FILE* raw = nullptr;
  if (!OpenForRead(path, raw)) {
    ReportFileOpenError(GamePathForReport(path), "CPlayerStartPoint::Load");
    return false;
  }
  UniqueFile file(raw);
  // Cleared only after the open succeeded, and before the reads, so a short file cannot leave
  // values of an earlier load behind.
  Reset();
  sceneName = ReadString(file.get());
  // Each read leaves its field at the reset value when the file ends before it.
  if (ReadFloat(file.get(), position.x) && ReadFloat(file.get(), position.y) && ReadFloat(file.get(), position.z)) {
    ReadInt32(file.get(), angle);
  }
  return true;
}

CPlayerInitStatus& GetPlayerInitStatus() {
  // Allocated with new and never deleted, so the reference stays usable even while other static
  // objects are being destroyed at exit.
  static CPlayerInitStatus* status = new CPlayerInitStatus();
  return *status;
}

CPlayerInitItem& GetPlayerInitItem() {
  static CPlayerInitItem* items = new CPlayerInitItem();
  return *items;
}

CPlayerInitEquip& GetPlayerInitEquip() {
  static CPlayerInitEquip* equip = new CPlayerInitEquip();
  return *equip;
}

CPlayerStartPoint& GetPlayerStartPoint() {
  static CPlayerStartPoint* point = new CPlayerStartPoint();
  return *point;
}

namespace {
const ProcessStateReset kStartDataReset("start data", ResetStage::Tables, [] {
  // Each object is reset in place, so references handed out earlier remain valid.
  GetPlayerInitStatus().Reset();
  GetPlayerInitItem().Reset();
  GetPlayerInitEquip().Reset();
  GetPlayerStartPoint().Reset();
});
}  // namespace
