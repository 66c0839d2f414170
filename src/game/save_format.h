#pragma once
// The save file's bytes: little-endian, no header, no padding, no checksum. A text is a 16-bit
// byte count and the bytes (no terminator).
//
//   name (text); maximum hp, hp, attack, defence, level, experience to the next level, money
//   (int32 each; attack and defence without the equipment); x, y, z (float32); the heading
//   (int32, whole degrees, the object's angle minus 90); the scene (text, the path below scene\);
//   the play time (int32 seconds); the item count (uint32) and per item name (text) and count
//   (int32); six equipment names (text, "----" for an empty slot); the global variable count
//   (uint32) and per variable name (text) and value (int32), in byte order.
//
// The reader takes bytes and the writer gives bytes, so that nothing here touches a disk. The
// reader never reads past its input and validates nothing: a field cut short reads as zero (a
// number) or as the bytes that are there (a text), and every field after the cut as zero or
// empty. Counts are bounded by the bytes that remain, whatever they say; a position that is not
// finite and a negative play time read as 0.

#include <cstdint>
#include <string>
#include <string_view>

class CEquipMgr;
class CItemMgr;
class CStatusMgr;
class CVariable;

// What a load fills: the header fields, and the item, equipment and variable sections into the
// targets given. A section whose target is absent is read and dropped.
class CLoadPlayerInfo {
 public:
  CLoadPlayerInfo() = default;
  CLoadPlayerInfo(const CLoadPlayerInfo&) = default;
  CLoadPlayerInfo& operator=(const CLoadPlayerInfo&) = default;
  virtual ~CLoadPlayerInfo() = default;

  // Targets absent, texts empty, numbers 0.
  virtual void Reset();
  // name + " Lv" + level + "\n " + the play time as HH:MM:SS: a slot's caption after "N:".
  virtual std::string Summary() const;
  // Name, maximum hp, hp, attack, defence, level and experience to the next level.
  virtual void ApplyStatus(CStatusMgr& status) const;

  CItemMgr* items = nullptr;
  CEquipMgr* equip = nullptr;
  CVariable* variables = nullptr;

  std::string name;
  std::string sceneFileName;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::int32_t maxHp = 0;
  std::int32_t hp = 0;
  std::int32_t attack = 0;
  std::int32_t defence = 0;
  std::int32_t money = 0;
  std::int32_t expToNext = 0;
  std::int32_t level = 0;
  std::int32_t angle = 0;
  std::int32_t playTime = 0;
};

// Reads a save into the record: the header always; the items into record.items (cleared first;
// each entry through AddItem, so "" and "----" and counts below 1 drop out), the six names into
// record.equip (reset first; a stored "----" is the empty name), the variables into
// record.variables (cleared first). Reading stops once no later section has a target.
void ReadSave(std::string_view bytes, CLoadPlayerInfo& record);

// The bytes of a save: the header from the record (its targets are not used), then the items,
// the equipment (always six names: a slot that is empty or that the equipment lacks, or every
// slot of no equipment, is "----") and the variables. A text longer than its count can say is cut
// to 65535 bytes, never inside a double-byte character.
std::string WriteSave(const CLoadPlayerInfo& header, const CItemMgr& items, const CEquipMgr* equip,
                      const CVariable& variables);

// The heading a save stores for an object's angle (CPosture::GetAngleY, degrees): the angle
// rounded to a thousandth of a degree, truncated towards zero, minus 90. The rounding keeps a
// whole-degree heading whole: the angle read back from a turn by d degrees is d + 90 give or take
// float noise, and truncating 44.99999 would lose a degree at every save and load. An angle of
// -180 counts as 180 (the same heading, which atan2 gives either way), so the value stored lies
// in -269 ... 90. 0 for an angle that is not finite.
std::int32_t SavedHeading(float angleY);

// The scene a save stores for the current scene path: the path below the data root's "scene\"
// (so a scene in a sub-folder keeps its folder); for a path elsewhere, its file name (after the
// last '\' or '/', never at the trail byte of ソ).
std::string SavedSceneName(const std::string& scenePath, const std::string& dataRoot);
