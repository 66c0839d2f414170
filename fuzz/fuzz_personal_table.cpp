// The character table: CPersonalDBMgr::Load over basic_data\personal_db.txt, then every lookup by
// the id of every record it read and by each AI id it names.

#include <cstdint>
#include <string>

#include "data/personal_table.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/personal_db.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CPersonalDBMgr table;
    if (!table.Load()) return;
    auto lookUp = [&table](const std::string& id) {
      table.Find(id);
      table.IsRandomMove(id);
      table.HasAI(id);
    };
    for (const CPersonalDB& record : table.Records()) {
      lookUp(record.id);
      for (const std::string& ai : record.aiIds) lookUp(ai);
    }
    lookUp("nothing");
  });
  return 0;
}
