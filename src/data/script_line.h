#pragma once
// The script line being executed, process-wide, so that a fatal exit raised anywhere while a line
// runs (in the interpreter or deep inside what the line called: a sound id missing from its
// table, a music file that cannot be loaded) names the file and line that led to it. The
// interpreter sets it for the duration of each line; outside a line there is none.
//
// The file name is held by pointer, not copied: setting it is on the path of every executed line,
// and the script that owns the name outlives the line.

#include <cstdint>
#include <string>

struct ScriptLineRef {
  const std::string* file = nullptr;  // Shift-JIS, as the script names it; null: no line
  std::int32_t line = 0;
};

ScriptLineRef GetCurrentScriptLine();
void SetCurrentScriptLine(ScriptLineRef where);

// " (at FILE:LINE)" (UTF-8) while a line executes, "" otherwise.
std::string CurrentScriptLineSuffix();

// Marks one line as the one executing for the scope's lifetime, then puts back what was there
// before (a line that runs another script's line inside it leaves the outer line in force).
class ScriptLineScope {
 public:
  ScriptLineScope(const std::string& file, std::int32_t line) : previous_(GetCurrentScriptLine()) {
    SetCurrentScriptLine({&file, line});
  }
  ~ScriptLineScope() { SetCurrentScriptLine(previous_); }
  ScriptLineScope(const ScriptLineScope&) = delete;
  ScriptLineScope& operator=(const ScriptLineScope&) = delete;

 private:
  ScriptLineRef previous_;
};
