// The item table: CItemDBMgr::Load over basic_data\item_db.txt, then every lookup by the name of
// every record it read (and by a name it lacks).

#include <cstdint>
#include <string>

#include "data/item_table.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/item_db.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CItemDBMgr table;
    if (!table.Load()) return;
    auto lookUp = [&table](const std::string& name) {
      table.Find(name);
      table.GetEquipPart(name);
      table.GetModelId(name);
      table.GetWeaponType(name);
      table.GetPrice(name);
      table.CanDispose(name);
      table.IsUsable(name);
      table.CanSell(name);
      table.GetAttackBonus(name);
      table.GetDefenceBonus(name);
    };
    for (const CItemDB& record : table.Records()) {
      lookUp(record.name);
    }
    lookUp("nothing");
  });
  return 0;
}
