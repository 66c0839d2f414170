#pragma once
// check: the data checker of game authors (mahoroba --check [DATA_ROOT]).
//
// Reads every table, scene, script, model and frame table of a data root the way the game reads
// them, without a window, a device or a sound device, and reports every problem at once instead
// of stopping at the first box: one line each, "FILE:LINE: message" (FILE relative to the data
// root and written as the game names it, "basic_data\model_db.txt"; LINE from 1), warnings as
// "FILE:LINE: warning: message", sorted by file and line, duplicates dropped, then a count line
// ("2 problems, 1 warning", "no problems"). Problems are what ends or breaks the game (a missing
// file, an unknown id or label, a line the game shows as text instead of running it, a value that
// reads as 0); warnings are what the game still copes with (a file found only by ignoring
// letter case). docs/checker.md lists every check.
//
// The walk is in four families, each in its own file: the tables (check_tables.cpp), the models
// and their frame tables (check_models.cpp), the scenes and the start points on their ground
// (check_scenes.cpp), the scripts (check_scripts.cpp). What one family learns (the ids each table
// defines, the objects of every scene, the places the player arrives at) goes into CCheckIndex
// for the others. Records are read by the game's own record parsers through the generic table
// walk (data/table_loader.h), so the checker never disagrees with the game about a line.
//
// Owns: nothing process-wide; the loaders' message boxes and standard-output lines are captured
// while it runs and become detail of its own lines.
// May call: every layer (it is part of app/). Called by: RunProgram when --check is given.

#include <cstdio>
#include <string>
#include <vector>

struct CheckProblem {
  std::string file;  // relative to the data root, as the game names it
  int line = 1;
  bool warning = false;
  std::string message;  // UTF-8
};

class CCheckReport {
 public:
  void Problem(const std::string& file, int line, const std::string& message);
  void Warning(const std::string& file, int line, const std::string& message);

  // Sorted by file, then line, then text; duplicates removed.
  std::vector<CheckProblem> Sorted() const;
  std::size_t ProblemCount() const;
  std::size_t WarningCount() const;
  // The lines and the count line.
  void Print(std::FILE* out) const;

  static std::string FormatLine(const CheckProblem& problem);
  // "no problems", "1 problem", "3 problems, 1 warning", "no problems, 2 warnings".
  static std::string CountLine(std::size_t problems, std::size_t warnings);

 private:
  std::vector<CheckProblem> items_;
};

// Checks the data root (a host path) into the report. The game's process-wide data root is set
// to it.
void CheckDataRoot(const std::string& dataRoot, CCheckReport& report);

// The --check run: the report on out; exit code 0 when there is no problem (warnings allowed),
// 1 otherwise.
int RunDataCheck(const std::string& dataRoot, std::FILE* out);
