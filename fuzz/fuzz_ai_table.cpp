// The AI table: CAIDBMgr::Load over basic_data\ai_db.txt, then the lookups of every record's id
// (and of an id it lacks) at the bounds of its applicability.

#include <cstdint>
#include <limits>
#include <string>

#include "data/ai_table.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/ai_db.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CAIDBMgr table;
    if (!table.Load()) return;
    auto lookUp = [&table](const std::string& id) {
      const CAIDB* r = table.FindAI(id);
      table.FindApplicableAI(id, 0, 1.0f);
      table.FindApplicableAI(id, INT32_MIN, std::numeric_limits<float>::quiet_NaN());
      if (r != nullptr) {
        table.FindApplicableAI(id, r->viewingAngle, r->rangeMin);
        table.FindApplicableAI(id, r->viewingAngle - (r->viewingAngle > INT32_MIN ? 1 : 0), r->rangeMax);
      }
    };
    for (const CAIDB& record : table.Records()) lookUp(record.id);
    lookUp("nothing");
  });
  return 0;
}
