/*
 * Builds character records from key and value lines and finds them by id. Load passes the record
 * vector to LoadTable, and the two queries rely on Find, treating a null result as false.
 */
#include "data/personal_table.h"

#include "core/process_state.h"
#include "data/convert.h"
#include "data/table_loader.h"

void CPersonalDB::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& k = kv.key;
  if (k == "id" || k == "name") {
    id = kv.value;
  } else if (k == "ai_list") {
    // Ids accumulate in line order across both AI keys: "a,b" here followed by an "ai_id" of "c"
    // leaves a, b, c.
    for (std::string& ai : SplitText(kv.value, ',')) aiIds.push_back(std::move(ai));
  } else if (k == "ai_id") {
    aiIds.push_back(kv.value);
  } else if (k == "hp") {
    hp = ToInt(kv.value);
    maxHp = hp;
  } else if (k == "ap") {
    ap = ToInt(kv.value);
  } else if (k == "dp") {
    dp = ToInt(kv.value);
  } else if (k == "exp") {
    exp = ToInt(kv.value);
  } else if (k == "gold") {
    gold = ToInt(kv.value);
  } else if (k == "random_move") {
    randomMove = ToBool(kv.value);
  }
}

bool CPersonalDBMgr::Load() { return LoadTable("personal_db.txt", "CPersonalDBMgr::Load", records_); }

// The result points into records_ and is invalid once Clear has run.
const CPersonalDB* CPersonalDBMgr::Find(const std::string& id) const {
  for (const CPersonalDB& record : records_) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

bool CPersonalDBMgr::IsRandomMove(const std::string& id) const {
  const CPersonalDB* r = Find(id);
  return r != nullptr && r->randomMove;
}

bool CPersonalDBMgr::HasAI(const std::string& id) const {
  const CPersonalDB* r = Find(id);
  // Only the number of entries is tested, not whether an id names an existing AI.
  return r != nullptr && !r->aiIds.empty();
}

CPersonalDBMgr& GetPersonalDBMgr() {
  static CPersonalDBMgr table;
  return table;
}

namespace {
// Empties the vector but keeps the manager object, so references from GetPersonalDBMgr stay valid.
const ProcessStateReset kPersonalTableReset("character table", ResetStage::Tables, [] { GetPersonalDBMgr().Clear(); });
}  // namespace
