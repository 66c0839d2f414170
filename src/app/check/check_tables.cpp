// The tables under basic_data\ (but the model table, check_models.cpp): their files, the files
// they name, their numbers, and the ids they define for the other families.

#include <cmath>
#include <set>
#include <string>

#include "app/check/check_local.h"
#include "collision/collision_shape_table.h"
#include "data/ai_table.h"
#include "data/convert.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/sjis.h"
#include "data/start_data.h"
#include "render/image_table.h"
#include "sound/music.h"
#include "sound/sound_table.h"

namespace {

// Keys whose values are text (ids, names, paths, words): never numbers.
bool IsTextKey(const std::string& key) {
  // The keys are matched exactly, and one that is not listed counts as a number, so a new text key
  // has to be added here or its values go to CheckDecimalValue. "item" is listed too, because
  // CheckPlayer runs the number check on those lines itself once the game's parser has accepted
  // them.
  static const std::set<std::string> keys = {
      "id", "name", "path", "model_id", "regist_class_id", "collision_shape", "emission_material_name",
      "weapon_type", "equip_part", "ai_list", "ai_id", "motion_id", "game_title", "right_hand", "left_hand",
      "body", "head", "accessory1", "accessory2", "item", "use", "available", "dispose", "sale", "random_move",
      "transparent", "camera_collision", "chara_collision", "simplicity_status", "player_simplicity_status",
      "fps_display", "input_key_code_display", "right", "left", "loop", "sound", "attack"};
  return keys.count(key) > 0;
}

// Walks the key lines kept with each record instead of the parsed fields, so a report can point at
// the exact line and show the value as it was written.
template <class Record>
void CheckNumbers(CCheckReport& report, const std::string& file, const std::vector<CTracked<Record>>& records) {
  for (const CTracked<Record>& tracked : records) {
    for (const CKeyLine& line : tracked.lines) {
      if (!IsTextKey(line.key)) CheckDecimalValue(report, file, line);
    }
  }
}

template <class Record>
void CheckNotEmpty(CCheckReport& report, const std::string& file, const std::vector<CTracked<Record>>& records) {
  if (records.empty()) report.Problem(file, 1, "the table has no record (no \"begin\" ... \"end\")");
}

// Ids into the set; a second record of an id is never found by any lookup.
template <class Record, class IdOf>
void CollectIds(CCheckReport& report, const std::string& file, const std::vector<CTracked<Record>>& records,
                std::set<std::string>& ids, IdOf&& idOf, const char* idKey) {
  for (const CTracked<Record>& tracked : records) {
    // The insert fails from the second record of an id on: for a, b, a only the third record is
    // reported, at its idKey line. That key differs by table: characters and items give "name",
    // the others "id".
    const std::string& id = idOf(tracked.record);
    if (!ids.insert(id).second) {
      report.Warning(file, tracked.LineOf(idKey), "a second record with the id " + Quote(id) + " is never used");
    }
  }
}

std::string TablePath(const char* name) { return BasicDataPath(name); }
std::string TableName(const char* name) { return std::string("basic_data\\") + name; }

// A table that names a file per record (images, sounds, music).
template <class Record>
void CheckIdPathTable(CCheckReport& report, const char* tableName, const std::string& folder, const char* what,
                      std::set<std::string>& ids, std::initializer_list<const char*> programIds) {
  // The order matters: ids is filled by CollectIds before the last loop looks up the ids the
  // program needs. The set belongs to the index, so what is collected here stays available to the
  // later checks.
  const std::string file = TableName(tableName);
  std::vector<CTracked<Record>> records;
  // Leaving here also skips the program ids, so an unreadable table does not add one warning for
  // each of them.
  if (!ReadTrackedTable(report, TablePath(tableName), file, 1, records)) return;
  CheckNotEmpty(report, file, records);
  CheckNumbers(report, file, records);
  CollectIds(report, file, records, ids, [](const Record& r) -> const std::string& { return r.id; }, "id");
  for (const CTracked<Record>& tracked : records) {
    const int line = tracked.LineOf("path");
    // Without this test an empty path would be joined to nothing, and the folder itself would be
    // checked as if it were the file.
    if (tracked.record.path.empty()) {
      report.Problem(file, line, std::string(what) + " " + Quote(tracked.record.id) + " has no path");
      continue;
    }
    // The parts are joined as they are, so a folder has to end in its own backslash: "bgm\" plus
    // "a.wav" gives "bgm\a.wav" under the data root.
    CheckFileReference(report, file, line, GetDataRoot() + folder + tracked.record.path, what);
  }
  for (const char* id : programIds) {
    if (ids.count(id) == 0) {
      report.Warning(file, 1, std::string("the id \"") + id + "\" that the program itself uses is missing (fatal when it is needed)");
    }
  }
}

// The single-record walk of the configuration and the start data (data/table_loader.h,
// LoadSingleRecord): each key line with its number and its whole text. False when the file does
// not open.
template <class Visit>
bool ForEachSingleRecordKey(const std::string& path, Visit visit) {
  CCheckLoader loader;
  if (!loader.Open(path)) return false;
  while (!loader.IsEof()) {
    loader.ReadLine();
    loader.TrimLeadingSpaces();
    // The walk ends at the first "end" or "eof", so keys after it are not visited. Lines that do
    // not split into a key and a value are passed over without a report.
    if (loader.LineStartsWith("eof") || loader.LineStartsWith("end")) break;
    if (loader.LineStartsWith("begin")) continue;
    KeyValue kv;
    if (!SplitKeyValue(loader.GetLine(), kv)) continue;
    // The whole line goes along with the split pair because CheckPlayer hands "item" lines to the
    // start data's own parser, which takes the full text.
    visit(CKeyLine{loader.LineNumber(), kv.key, kv.value}, std::string(loader.GetLine()));
  }
  return true;
}

void CheckConfig(CCheckReport& report) {
  const std::string file = TableName("config_db.txt");
  const std::string path = TablePath("config_db.txt");
  if (!CheckFileReference(report, file, 1, path, "file", "the program ends before it opens a window")) return;
  ForEachSingleRecordKey(path, [&](const CKeyLine& line, const std::string&) {
    if (!IsTextKey(line.key)) CheckDecimalValue(report, file, line);
  });
}

// The AI table goes first because the characters' AI ids are looked up in index.ais. If that table
// cannot be read, the characters are still checked, and the AI ids they name are then reported as
// absent.
void CheckAiAndCharacters(CCheckReport& report, CCheckIndex& index) {
  const std::string aiFile = TableName("ai_db.txt");
  std::vector<CTracked<CAIDB>> ais;
  if (ReadTrackedTable(report, TablePath("ai_db.txt"), aiFile, 1, ais)) {
    CheckNotEmpty(report, aiFile, ais);
    CheckNumbers(report, aiFile, ais);
    CollectIds(report, aiFile, ais, index.ais, [](const CAIDB& r) -> const std::string& { return r.id; }, "id");
  }

  const std::string file = TableName("personal_db.txt");
  std::vector<CTracked<CPersonalDB>> people;
  if (!ReadTrackedTable(report, TablePath("personal_db.txt"), file, 1, people)) return;
  CheckNotEmpty(report, file, people);
  CheckNumbers(report, file, people);
  CollectIds(report, file, people, index.characters, [](const CPersonalDB& r) -> const std::string& { return r.id; },
             "name");
  for (const CTracked<CPersonalDB>& tracked : people) {
    for (const std::string& ai : tracked.record.aiIds) {
      if (index.ais.count(ai) > 0) continue;
      // Finds the line to report: the record's "begin" line unless an AI key's value contains the
      // id, and the last such key wins. With "begin" on 10 and a matching ai_list on 14, the
      // report goes to 14. The search is for a part of the value, since one value may hold more
      // than the id.
      int line = tracked.beginLine;
      for (const CKeyLine& key : tracked.lines) {
        if ((key.key == "ai_list" || key.key == "ai_id") && key.value.find(ai) != std::string::npos) line = key.line;
      }
      report.Problem(file, line, "AI id " + Quote(ai) + " of " + Quote(tracked.record.id) + " is not in basic_data\\ai_db.txt");
    }
  }
}

void CheckItems(CCheckReport& report, CCheckIndex& index) {
  const std::string file = TableName("item_db.txt");
  std::vector<CTracked<CItemDB>> items;
  if (!ReadTrackedTable(report, TablePath("item_db.txt"), file, 1, items)) return;
  CheckNotEmpty(report, file, items);
  CheckNumbers(report, file, items);
  // A local set serves only to find repeated names; the index keeps a map from name to the use
  // flag, filled below.
  std::set<std::string> names;
  CollectIds(report, file, items, names, [](const CItemDB& r) -> const std::string& { return r.name; }, "name");
  for (const CTracked<CItemDB>& tracked : items) {
    const CItemDB& item = tracked.record;
    if (index.items.count(item.name) > 0) continue;  // the first record is the one used
    index.items[item.name] = item.use;
    if (item.use) {
      // Keeps the later of the two lines, so "use" on 12 and "available" on 15 gives 15.
      // CheckScripts reports at this place when the common script has no if_use_item for the item.
      index.usableItemLines[item.name] = {file, std::max(tracked.LineOf("use"), tracked.LineOf("available"))};
    }
    // Only noted here with its place, not looked up. An item without a model is accepted.
    if (!item.modelId.empty()) index.modelReferences.push_back({file, tracked.LineOf("model_id"), item.modelId});
  }
}

// Needs index.items, so it has to run after CheckItems; otherwise the player's items and equipment
// would be reported as unknown.
void CheckPlayer(CCheckReport& report, CCheckIndex& index) {
  const std::string file = TableName("player_init_info.txt");
  const std::string path = TablePath("player_init_info.txt");
  if (!CheckFileReference(report, file, 1, path, "file", "a new game cannot start")) return;
  bool hasModel = false;
  const bool opened = ForEachSingleRecordKey(path, [&](const CKeyLine& line, const std::string& text) {
    const KeyValue kv{line.key, line.value};
    if (!IsTextKey(kv.key)) CheckDecimalValue(report, file, line);
    if (kv.key == "model_id") {
      // Each model_id line overwrites the flag, so the last one decides, and an empty value counts
      // as no model.
      hasModel = !kv.value.empty();
      if (hasModel) index.modelReferences.push_back({file, line.line, kv.value});
    } else if (kv.key == "item") {
      // The entry as the start data reads it: the game's own parser decides what is an entry.
      CPlayerInitItem entry;
      // A fresh entry is parsed for each line, so entries[0] below belongs to this line. A line
      // the parser takes no entry from is left without a report.
      entry.ParseLine(text.c_str());
      if (entry.entries.empty()) return;
      CheckDecimalValue(report, file, line);
      if (index.items.count(entry.entries[0].itemId) == 0) {
        report.Problem(file, line.line, "item " + Quote(entry.entries[0].itemId) + " is not in basic_data\\item_db.txt");
      }
    } else if (kv.key == "right_hand" || kv.key == "left_hand" || kv.key == "body" || kv.key == "head" ||
               kv.key == "accessory1" || kv.key == "accessory2") {
      // An empty value means nothing is worn or held in that place, which is allowed.
      if (!kv.value.empty() && index.items.count(kv.value) == 0) {
        report.Problem(file, line.line, "item " + Quote(kv.value) + " is not in basic_data\\item_db.txt");
      }
    }
  });
  // The test of opened keeps a file that could not be read from also being reported as having no
  // model.
  if (opened && !hasModel) report.Problem(file, 1, "the player has no model_id");
}

void CheckStartPoint(CCheckReport& report, CCheckIndex& index) {
  const std::string file = TableName("start_point.txt");
  if (!CheckFileReference(report, file, 1, TablePath("start_point.txt"), "file", "a new game cannot start")) return;
  CPlayerStartPoint start;
  if (!start.Load()) return;
  const Vector3& p = start.GetPosition();
  // Stops before the arrival is recorded, so no infinite or NaN position from this table gets into
  // index.arrivals.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
    report.Problem(file, 1, "the start position is not a finite number");
    return;
  }
  if (start.GetSceneName().empty()) {
    report.Problem(file, 1, "the start point names no scene");
    return;
  }
  index.arrivals.push_back({start.GetSceneName(), p, file, 1});
}

}  // namespace

// Fills the index the other checks read: CheckScripts looks up sounds, music, items and
// usableItemLines, so this must run before it. Within it, CheckItems has to come before
// CheckPlayer.
void CheckTables(CCheckReport& report, CCheckIndex& index) {
  CheckConfig(report);
  // The folder is empty because image paths are taken from the data root itself, while music and
  // sounds have their own folders.
  CheckIdPathTable<CImageDB>(report, "image_db.txt", "", "image", index.images,
                             {"transition", "search_cursor", "found_cursor", "select_cursor", "title", "load",
                              "ending", "back", "message_wait_cursor", "round_shadow"});
  CheckIdPathTable<CBGMDB>(report, "bgm_db.txt", "bgm\\", "music", index.music, {});
  CheckIdPathTable<CSoundDB>(report, "sound_db.txt", "sound\\", "sound", index.sounds,
                             {"decision", "cancel", "next_message", "warning", "level_up"});

  // These records name no file, so the steps of CheckIdPathTable are repeated here without the
  // path check.
  const std::string shapes = TableName("collision_shape_db.txt");
  std::vector<CTracked<CollisionShapeDB>> shapeRecords;
  if (ReadTrackedTable(report, TablePath("collision_shape_db.txt"), shapes, 1, shapeRecords)) {
    CheckNotEmpty(report, shapes, shapeRecords);
    CheckNumbers(report, shapes, shapeRecords);
    CollectIds(report, shapes, shapeRecords, index.collisionShapes,
               [](const CollisionShapeDB& r) -> const std::string& { return r.id; }, "id");
  }
  CheckAiAndCharacters(report, index);
  CheckItems(report, index);
  CheckPlayer(report, index);
  CheckStartPoint(report, index);
}
