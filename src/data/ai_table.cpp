/*
 * Fills AI records from the text table and answers lookups by id. ParseLine stores one key of a
 * record; Load reads the records, then indexes them; FindAI goes through that index and
 * FindApplicableAI adds the angle and distance test. The index holds positions in records_, so the
 * two must always change together.
 */
#include "data/ai_table.h"

#include "core/process_state.h"
#include "data/convert.h"
#include "data/table_loader.h"

void CAIDB::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& k = kv.key;
  if (k == "id") {
    id = kv.value;
  } else if (k == "range") {
    const std::vector<std::string> parts = SplitText(kv.value, ',');
    // Empty parts are dropped by the split: "5,,9" sets 5 to 9, while "5," has one part and
    // changes nothing.
    if (parts.size() == 2) SetRange(ToFloat(parts[0]), ToFloat(parts[1]));
  } else if (k == "speed") {
    speed = ToFloat(kv.value);
  } else if (k == "rotational_speed") {
    rotationalSpeed = ToFloat(kv.value);
  } else if (k == "viewing_angle") {
    viewingAngle = ToInt(kv.value);
  } else if (k == "probability") {
    probability = ToInt(kv.value);
  } else if (k == "motion_id") {
    motionId = kv.value;
  } else if (k == "player_to_angle") {
    playerToAngle = ToInt(kv.value);
  } else if (k == "move_angle") {
    moveAngle = ToInt(kv.value);
  } else if (k == "duration_frame") {
    duration = ToInt(kv.value);
  }
}

// The bounds are not ordered: with 10,0 no distance passes IsApplicableAI.
void CAIDB::SetRange(float minimum, float maximum) {
  rangeMin = minimum;
  rangeMax = maximum;
}

bool CAIDBMgr::Load() {
  if (!LoadTable("ai_db.txt", "CAIDBMgr::Load", records_)) return false;
  // Built after reading: a record's id may change after its "end", until the next "begin".
  index_.clear();
  // emplace keeps an existing entry, so when records 0 and 3 share an id, it stays mapped to 0.
  for (std::size_t i = 0; i < records_.size(); ++i) index_.emplace(records_[i].id, i);
  return true;
}

const CAIDB* CAIDBMgr::FindAI(const std::string& id) const {
  const auto it = index_.find(id);
  // Points into records_, so a later Load or Clear can leave it dangling.
  return it != index_.end() ? &records_[it->second] : nullptr;
}

bool IsApplicableAI(const CAIDB& record, std::int32_t angle, float distance) {
  // With the defaults, angle 44 at distance 9.9 passes; angle 45 or distance 10 does not.
  return angle < record.viewingAngle && record.rangeMin < distance && distance < record.rangeMax;
}

const CAIDB* CAIDBMgr::FindApplicableAI(const std::string& id, std::int32_t angle, float distance) const {
  const CAIDB* r = FindAI(id);
  return r != nullptr && IsApplicableAI(*r, angle, distance) ? r : nullptr;
}

void CAIDBMgr::Clear() {
  records_.clear();
  index_.clear();
}

CAIDBMgr& GetAIDBMgr() {
  static CAIDBMgr table;
  return table;
}

namespace {
const ProcessStateReset kAITableReset("AI table", ResetStage::Tables, [] { GetAIDBMgr().Clear(); });
}  // namespace
