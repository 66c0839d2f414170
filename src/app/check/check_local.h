#pragma once
// The checker's internals shared by its four families (the contract is in app/check/check.h).

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/check/check.h"
#include "core/math.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "data/table_loader.h"

// A line reader that counts the lines it has read: the checker's lines name them.
class CCheckLoader : public CLoader {
 public:
  int ReadLine() override {
    ++line_;
    return CLoader::ReadLine();
  }
  int LineNumber() const { return line_; }

 private:
  int line_ = 0;
};

// The loader a tracked record reads from while a table is walked (one walk at a time).
CCheckLoader*& CurrentCheckLoader();

// One key line of a record as it was read: its number and its key and value.
struct CKeyLine {
  int line = 0;
  std::string key;
  std::string value;
};

// A table record parsed by the game's own ParseLine, with where each of its lines stood.
template <class Record>
struct CTracked {
  CTracked() : beginLine(CurrentCheckLoader() != nullptr ? CurrentCheckLoader()->LineNumber() : 1) {}
  void ParseLine(const char* line) {
    record.ParseLine(line);
    KeyValue kv;
    if (SplitKeyValue(line, kv)) lines.push_back({CurrentCheckLoader()->LineNumber(), kv.key, kv.value});
  }
  // The line of the last occurrence of key (the one whose value the record holds), else the
  // record's "begin".
  int LineOf(const std::string& key) const {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (it->key == key) return it->line;
    }
    return beginLine;
  }

  Record record;
  int beginLine = 1;
  std::vector<CKeyLine> lines;
};

// A triangle of a collision mesh: what the player can stand on.
struct CGroundFace {
  Vector3 a, b, c;
};

// A model of the model table as the others need it.
struct CCheckedModel {
  std::string kind;            // regist_class_id
  std::vector<CGroundFace> faces;  // of its collision mesh, in model space
};

// A place the player is put: the start point or a load_scene with its position.
struct CArrival {
  std::string scene;  // file name under scene\ as written
  Vector3 position;
  std::string file;  // where it is asked for
  int line = 1;
};

struct CCheckIndex {
  std::set<std::string> images, sounds, music, collisionShapes, ais;
  std::map<std::string, CCheckedModel> models;  // first record of each id
  std::set<std::string> characters;             // personal ids
  std::map<std::string, bool> items;            // name -> usable
  std::map<std::string, std::pair<std::string, int>> usableItemLines;  // name -> file, line
  std::set<std::string> uniqueIds;              // of every scene object
  std::map<std::string, std::vector<CGroundFace>> ground;  // scene host path -> faces in the world
  std::vector<CArrival> arrivals;
  std::set<std::string> scriptsNamed;           // by scene objects, as written
  std::set<std::string> itemsUsedByCommonScript;  // if_use_item of common_script.txt
  // Model ids the tables name, resolved once the model table is read.
  struct CModelReference {
    std::string file;
    int line = 1;
    std::string id;
  };
  std::vector<CModelReference> modelReferences;
};

// "basic_data\x.txt" and the like: a game path's part after the data root.
std::string RelativeName(const std::string& gamePath);

// Checks that a file named at file:line exists under the game path: a problem when it is
// missing or refused, a warning when it is found only by ignoring letter case. what says what it
// is ("model file"; a file that is file itself is "the file"), why what its absence does. True
// when the game can open it.
bool CheckFileReference(CCheckReport& report, const std::string& file, int line, const std::string& gamePath,
                        const std::string& what, const std::string& why = std::string());

// The value forms that read as 0 although they look like numbers ("nan", "inf", "0x10").
bool LooksLikeNonDecimalNumber(const std::string& part);
// Every comma-separated part of the value of a key line that reads as 0 that way.
void CheckDecimalValue(CCheckReport& report, const std::string& file, const CKeyLine& line);

// Walks a table file with tracked records; false (after a problem line) when it cannot be
// opened. Lines the walk never gives to a record (before the first "begin") are not checked.
template <class Record>
bool ReadTrackedTable(CCheckReport& report, const std::string& gamePath, const std::string& referrer,
                      int referrerLine, std::vector<CTracked<Record>>& records, const std::string& what = "file",
                      const std::string& why = "the game does not start without it") {
  if (!CheckFileReference(report, referrer, referrerLine, gamePath, what, why)) return false;
  CCheckLoader loader;
  if (!loader.Open(gamePath)) return false;
  CurrentCheckLoader() = &loader;
  ReadTableRecords(loader, records, [](CTracked<Record>&) { return true; });
  CurrentCheckLoader() = nullptr;
  return true;
}

// The names of the files in a folder of the data root (as Shift-JIS game names), sorted.
std::vector<std::string> DataFolderFiles(const std::string& folder);

// Text of a Shift-JIS byte string for a report line.
std::string Quote(const std::string& sjis);

// The families, in the order they run.
void CheckTables(CCheckReport& report, CCheckIndex& index);
void CheckModels(CCheckReport& report, CCheckIndex& index);
void CheckScenes(CCheckReport& report, CCheckIndex& index);
void CheckScripts(CCheckReport& report, CCheckIndex& index);
// After the scripts have added their arrivals.
void CheckArrivals(CCheckReport& report, CCheckIndex& index);
