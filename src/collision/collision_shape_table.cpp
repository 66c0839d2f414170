/*
 * Turns key/value lines into sphere records and answers lookups by scanning them in order. One
 * shared table is filled by Load, read by the lookups and emptied by the reset registered at the
 * end.
 */
#include "collision/collision_shape_table.h"

#include "data/convert.h"
#include "data/table_loader.h"
#include "core/process_state.h"

// A line that does not split or has another key changes nothing, so a record without a radius line
// keeps 1.
void CollisionShapeDB::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  if (kv.key == "id") {
    id = kv.value;
  } else if (kv.key == "pos") {
    ParseVector3(kv.value, pos);
  } else if (kv.key == "radius") {
    radius = ToFloat(kv.value);
  }
}

CollisionShapeDBMgr& CollisionShapeDBMgr::Get() {
  static CollisionShapeDBMgr table;
  return table;
}

bool CollisionShapeDBMgr::Load() {
  return LoadTable("collision_shape_db.txt", "CollisionShapeDBMgr::Load", records_);
}

// The pointer leads into records_, so it must not be kept past Clear.
const CollisionShapeDB* CollisionShapeDBMgr::Find(const std::string& id) const {
  for (const CollisionShapeDB& record : records_) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

Vector3 CollisionShapeDBMgr::GetPos(const std::string& id) const {
  const CollisionShapeDB* record = Find(id);
  return record != nullptr ? record->pos : Vector3{};
}

float CollisionShapeDBMgr::GetRadius(const std::string& id) const {
  const CollisionShapeDB* record = Find(id);
  return record != nullptr ? record->radius : 1.0f;
}

namespace {
const ProcessStateReset kCollisionShapesReset("collision shapes", ResetStage::Tables, [] { CollisionShapeDBMgr::Get().Clear(); });
}  // namespace
