#pragma once
// The character table: the starting status, AI and rewards of every kind of character, from
// basic_data\personal_db.txt (the table syntax of data/table_loader.h). A world object's personal
// id refers to a record here. Loaded once at start-up and never written; lookups take the first
// record whose id equals the given one exactly.

#include <cstdint>
#include <string>
#include <vector>

class CPersonalDB {
 public:
  virtual ~CPersonalDB() = default;
  // "id" and "name" both set the id (the later line wins); "hp" sets both the current and the
  // maximum hit points; "ai_list" appends each of its ','-separated ids, "ai_id" appends one.
  // Unknown keys and lines without '=' are ignored.
  virtual void ParseLine(const char* line);

  std::string id;
  std::vector<std::string> aiIds;
  std::int32_t hp = 0;
  std::int32_t maxHp = 0;
  std::int32_t ap = 0;
  std::int32_t dp = 0;
  // No key sets it: characters made from this table start at level 0; the player's level comes
  // from its start data or a save.
  std::int32_t level = 0;
  // The experience the player gains when this character is defeated (its absolute value counts).
  std::int32_t exp = 0;
  std::int32_t gold = 0;
  // True only for the exact value "true".
  bool randomMove = false;
};

class CPersonalDBMgr {
 public:
  virtual ~CPersonalDBMgr() = default;
  // Reads the table (records in file order). When the file cannot be opened: "not open file" on
  // standard output, the file-open box captioned "CPersonalDBMgr::Load", and false.
  virtual bool Load();
  const CPersonalDB* Find(const std::string& id) const;
  // False for an absent id.
  bool IsRandomMove(const std::string& id) const;
  // True when the record exists and names at least one AI id.
  bool HasAI(const std::string& id) const;

  const std::vector<CPersonalDB>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<CPersonalDB> records_;
};

// The process-wide character table.
CPersonalDBMgr& GetPersonalDBMgr();
