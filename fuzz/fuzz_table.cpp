// Record tables: the line reader, CLoader and the generic table load, through the sound table
// (on the null audio) and through a record that reads every kind of value the tables hold.

#include <cstdint>
#include <vector>

#include "data/convert.h"
#include "data/table_loader.h"
#include "harness.h"
#include "sound/sound_table.h"

namespace {

struct ValueRecord {
  std::string id;
  std::int32_t number = 0;
  float real = 0.0f;
  bool flag = false;
  Vector3 vector;
  Vector4 quad;
  std::uint32_t color = 0;
  std::int32_t first = 0, second = 0;
  std::vector<std::string> words;

  void ParseLine(const char* line) {
    KeyValue kv;
    if (!SplitKeyValue(line, kv)) return;
    id = CutSjis(kv.key, 16);
    number = ToInt(kv.value);
    real = ToFloat(kv.value);
    flag = ToBool(kv.value);
    ParseVector3(kv.value, vector);
    ParseVector4(kv.value, quad);
    ParseColor(kv.value, color);
    ParseIntPair(kv.value, first, second);
    words = SplitText(line, ' ');
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/sound_db.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CSoundDBMgr table;
    if (!table.Load()) return;
    for (const CSoundDB& record : table.Records()) table.Find(record.id);
    // An id the table lacks ends the game: the guard returns instead.
    table.PlayDecision();
  });
  fuzz::RunReader([] {
    std::vector<ValueRecord> records;
    int finished = 0;
    LoadTable("sound_db.txt", "fuzz", records, [&finished](ValueRecord&) { return ++finished < 1000; });
  });
  return 0;
}
