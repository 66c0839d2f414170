#pragma once
// The AI table: the behaviours that non-player characters choose among, from basic_data\ai_db.txt
// (the table syntax of data/table_loader.h). A character's record in the character table lists
// the ids of the behaviours it may use. Loaded once at start-up and never written; lookups take
// the first record whose id equals the given one exactly.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CAIDB {
 public:
  virtual ~CAIDB() = default;
  // "id" and "motion_id" take the text, "speed" and "rotational_speed" a float, the angles,
  // "duration_frame" and "probability" a decimal integer; "range" takes exactly two
  // ','-separated floats (any other count leaves the range as it was). Unknown keys and lines
  // without '=' are ignored.
  virtual void ParseLine(const char* line);
  virtual void SetRange(float minimum, float maximum);

  std::string id;
  // The behaviour applies only while the distance to the player is strictly between the two.
  float rangeMin = 0.0f;
  float rangeMax = 10.0f;
  // Added to the velocity along the movement direction every frame.
  float speed = 0.1f;
  // Degrees turned per frame towards the wanted heading.
  float rotationalSpeed = 3.0f;
  // The player must be strictly less than this many degrees off the character's front.
  std::int32_t viewingAngle = 45;
  std::int32_t probability = 50;
  std::string motionId = "idle";
  // Degrees added to the direction towards the player: the heading turned to (180 flees).
  std::int32_t playerToAngle = 0;
  // Degrees added to the character's own heading: the direction moved in (90 steps sideways).
  std::int32_t moveAngle = 0;
  // Frames the behaviour runs before the next choice.
  std::int32_t duration = 0;
};

// The applicability test of a record: angle < its viewing angle and its range minimum < distance
// < its range maximum (NaN compares false).
bool IsApplicableAI(const CAIDB& record, std::int32_t angle, float distance);

class CAIDBMgr {
 public:
  virtual ~CAIDBMgr() = default;
  // Reads the table (records in file order). When the file cannot be opened: "not open file" on
  // standard output, the file-open box captioned "CAIDBMgr::Load", and false (the table stays).
  virtual bool Load();
  const CAIDB* FindAI(const std::string& id) const;
  // The record of id when IsApplicableAI holds for it; null otherwise.
  const CAIDB* FindApplicableAI(const std::string& id, std::int32_t angle, float distance) const;

  const std::vector<CAIDB>& Records() const { return records_; }
  void Clear();

 private:
  std::vector<CAIDB> records_;
  // Id to the index of its first record, so that a lookup does not walk the table.
  std::unordered_map<std::string, std::size_t> index_;
};

// The process-wide AI table.
CAIDBMgr& GetAIDBMgr();
