#pragma once
// The generic load of the text tables under "basic_data\".
//
// Table syntax: each line first loses its leading spaces (tabs are kept). Keywords are
// recognised by prefix: a line beginning with "eof" ends the file, "end" closes the current
// record, "begin" opens a new one (so "endurance=5" counts as "end"). Every other line goes to
// the current record's ParseLine(const char* line), which splits it at '=' (SplitKeyValue) and
// takes the keys it knows; unknown keys are ignored. The end of the file ends reading as "eof"
// does, whether or not the last line has a newline.
//
// A record stays current after its "end" until the next "begin": key lines in between change
// the record already in the table. An "end" before any "begin" and a second "end" for a record
// already in the table do nothing. A record still open at the end of the file is dropped.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/convert.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "data/report.h"

inline std::string BasicDataPath(const char* fileName) {
  return GetDataRoot() + "basic_data\\" + fileName;
}

// Opens a table file; on failure prints "not open file\n" (CLoader::Open), shows the
// file-open box captioned tag and returns false.
inline bool OpenTableFile(CLoader& loader, const std::string& path, const char* tag) {
  if (loader.Open(path)) return true;
  ReportFileOpenError(GamePathForReport(path), tag);
  return false;
}

// The key parser of the tables whose records are an id and a path (images, sounds, music):
// "id=..." and "path=..."; other keys are ignored.
inline void ParseIdPathLine(const char* line, std::string& id, std::string& path) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  if (kv.key == "id") {
    id = kv.value;
  } else if (kv.key == "path") {
    path = kv.value;
  }
}

// Reads the records of an open table file and appends them to records. finish(Record&) runs at
// each record's "end" before it is appended; when it returns false reading stops with false. A
// record stays current after its "end" until the next "begin"; an "end" without a record open
// adds nothing.
template <class Record, class Finish>
bool ReadTableRecords(CLoader& loader, std::vector<Record>& records, Finish&& finish) {
  std::optional<Record> open;             // after "begin", before its "end"
  std::size_t appended = records.size();  // index of the current record once it is in the table
  while (!loader.IsEof()) {
    loader.ReadLine();
    loader.TrimLeadingSpaces();
    if (loader.LineStartsWith("eof")) break;
    if (loader.LineStartsWith("end")) {
      if (open) {
        if (!finish(*open)) return false;
        records.push_back(std::move(*open));
        open.reset();
        appended = records.size() - 1;
      }
      continue;
    }
    if (loader.LineStartsWith("begin")) {
      open.emplace();
      appended = records.size();
      continue;
    }
    if (open) {
      open->ParseLine(loader.GetLine());
    } else if (appended < records.size()) {
      records[appended].ParseLine(loader.GetLine());
    }
  }
  return true;
}

// Loads every record of basic_data\fileName into records (emptied first), as ReadTableRecords.
template <class Record, class Finish>
bool LoadTable(const char* fileName, const char* tag, std::vector<Record>& records, Finish&& finish) {
  CLoader loader;
  if (!OpenTableFile(loader, BasicDataPath(fileName), tag)) return false;
  records.clear();
  return ReadTableRecords(loader, records, std::forward<Finish>(finish));
}

template <class Record>
bool LoadTable(const char* fileName, const char* tag, std::vector<Record>& records) {
  return LoadTable(fileName, tag, records, [](Record&) { return true; });
}

// The single-record form (the configuration, the player's start data): "begin" lines are
// skipped, "end" and "eof" stop reading, every other line goes to record.ParseLine. The record
// is not reset here: absent keys keep what it held.
template <class Record>
bool LoadSingleRecord(const char* fileName, const char* tag, Record& record) {
  CLoader loader;
  if (!OpenTableFile(loader, BasicDataPath(fileName), tag)) return false;
  while (!loader.IsEof()) {
    loader.ReadLine();
    loader.TrimLeadingSpaces();
    if (loader.LineStartsWith("eof") || loader.LineStartsWith("end")) break;
    if (loader.LineStartsWith("begin")) continue;
    record.ParseLine(loader.GetLine());
  }
  return true;
}
