#pragma once
// The collision shape table: the attack spheres that motions name in their attack frames, read
// once at start-up from "basic_data\collision_shape_db.txt" (the table syntax of data/table_loader.h).
// Each entry gives a sphere centre in the attacker's model space and a radius. Lookups compare
// ids exactly, first match in file order; a missing id gives the centre (0, 0, 0) and radius 1.

#include <string>
#include <vector>

#include "core/math.h"

class CollisionShapeDB {
 public:
  virtual ~CollisionShapeDB() = default;
  virtual void ParseLine(const char* line);

  std::string id;
  Vector3 pos;
  float radius = 1.0f;
};

class CollisionShapeDBMgr {
 public:
  static CollisionShapeDBMgr& Get();

  // False after the file-open box when the file is missing.
  bool Load();
  const CollisionShapeDB* Find(const std::string& id) const;
  Vector3 GetPos(const std::string& id) const;
  float GetRadius(const std::string& id) const;
  const std::vector<CollisionShapeDB>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<CollisionShapeDB> records_;
};
