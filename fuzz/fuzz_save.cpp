// Save files: CLoadPlayer::Load of save\save1.txt into a record with every target (inventory,
// equipment, global variables) and with none (the slot list's summary), then the checks that any
// file must pass: six equipment slots, no item called "" or "----", every item count at least 1,
// and a save of what was read that reads back as the same record.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/inventory.h"
#include "game/save_load.h"
#include "harness.h"
#include "script/variable.h"
#include "world/equipment.h"

namespace {

struct Read {
  Read() {
    record.items = &items;
    record.equip = &equip;
    record.variables = &globals;
  }
  CLoadPlayerInfo record;
  CItemMgr items;
  CEquipMgr equip;
  CVariable globals;
};

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "save invariant broken: %s\n", what);
  std::abort();
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Same(const Read& a, const Read& b) {
  const CLoadPlayerInfo& x = a.record;
  const CLoadPlayerInfo& y = b.record;
  if (x.name != y.name || x.sceneFileName != y.sceneFileName || !SameBits(x.x, y.x) || !SameBits(x.y, y.y) ||
      !SameBits(x.z, y.z) || x.maxHp != y.maxHp || x.hp != y.hp || x.attack != y.attack || x.defence != y.defence ||
      x.money != y.money || x.expToNext != y.expToNext || x.level != y.level || x.angle != y.angle ||
      x.playTime != y.playTime || x.Summary() != y.Summary()) {
    return false;
  }
  if (a.items.Items().size() != b.items.Items().size()) return false;
  for (std::size_t i = 0; i < a.items.Items().size(); ++i) {
    if (a.items.Items()[i].name != b.items.Items()[i].name || a.items.Items()[i].count != b.items.Items()[i].count) {
      return false;
    }
  }
  for (int slot = 0; slot < EquipSlotCount; ++slot) {
    const std::string p = a.equip.GetItemName(slot);
    const std::string q = b.equip.GetItemName(slot);
    // An empty name is saved as "----", which reads back as that name: both mean nothing.
    if (p != q && !((p.empty() || p == "----") && (q.empty() || q == "----"))) return false;
  }
  return a.globals.Values() == b.globals.Values();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("save/save1.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    Read first;
    Check(CLoadPlayer().Load("save1.txt", first.record), "a file that opens loads");
    Check(first.equip.Count() == EquipSlotCount, "six equipment slots");
    for (const CItem& item : first.items.Items()) {
      Check(!item.name.empty() && item.name != "----", "no item without a name");
      Check(item.count >= 1, "item counts of at least 1");
    }
    Check(first.record.playTime >= 0, "no negative play time");

    CLoadPlayerInfo header;
    Check(CLoadPlayer().Load("save1.txt", header), "a header that opens loads");
    Check(header.Summary() == first.record.Summary(), "the slot list's summary is the header's");

    Read second;
    ReadSave(WriteSave(first.record, first.items, &first.equip, first.globals), second.record);
    Check(Same(first, second), "a re-save reads back as the same record");
  });
  return 0;
}
