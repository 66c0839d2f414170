#pragma once
// An event script: the lines of one file under "script\", each cut into words, with the program
// counter that survives from frame to frame. Loading drops empty lines and comments ("//", ";"),
// stops at a line beginning "eof" and always appends an "eof" line; a label is any line's first
// word, found from the top.
//
// The interpreter (Update2) runs one line through the command table: each of the 54 command words
// with the number of words its line uses and its handler. A line with fewer words reads the
// missing ones as "" (so "wait" alone waits as "wait 0" does and "goto" alone looks for the
// label ""); words past that number are never read. A line whose command is no command word
// (a label line reached in sequence, plain text) is message text. Update runs lines until one
// ends the turn (a command that yields, "end", "eof"), but never more than kMaxLinesPerTurn: a
// loop without a yielding line ends its turn there, keeps its place and goes on next frame.
//
// The event log gets "script FILE:LINE jump LABEL" for every jump, "var NAME OLD NEW" for every
// changed variable (script/operand.h), "script FILE:LINE overrun" once when a script meets the
// bound (again only after it has ended a turn normally), "script FILE:LINE empty-select" for a choice
// of no cells (skipped: it could never be decided), "script FILE:LINE no-select-id" for a
// jump_select on a cell without an id (no jump), and with the trace switched on
// "script FILE:LINE WORD" for every executed line. While a line runs it is the process's current
// script line (data/script_line.h), so any fatal exit it leads to names it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IScriptHost;
class IScriptObject;

// One loaded line.
class Script {
 public:
  explicit Script(std::string text, std::int32_t lineNumber = 0);
  virtual ~Script() = default;

  std::string text;
  std::int32_t lineNumber = 0;     // in its file, from 1 (0 for the appended "eof")
  std::string command;             // word 0 ("" for a line without words)
  std::vector<std::string> words;  // the command included
  // The command's row in the interpreter's table, found once when the line is made (-1: message
  // text).
  std::int16_t commandIndex = -1;
};

// The script word splitter: words separated by spaces only (a tab belongs to a word); a word
// that begins with '"' runs to the next '"' or the end of the line, without its quotes (it may
// hold spaces, and may be empty). Words are cut to kMaxScriptWordBytes.
inline constexpr std::size_t kMaxScriptWordBytes = 511;
std::vector<std::string> SplitScriptWords(const std::string& line);

// The command words of the interpreter, in its table's order (for the data checker, which tells
// misspelt commands from message text).
std::vector<std::string> ScriptCommandWords();

// The most lines one script runs in one turn.
inline constexpr std::int32_t kMaxLinesPerTurn = 100000;

// The trace of executed lines in the event log (the program's --trace-scripts), process-wide.
void SetScriptTrace(bool on);
bool IsScriptTraceOn();

class ScriptMgr {
 public:
  // The host is what the commands reach outside the script; without one (worlds that nothing
  // plays) the script loads but never runs.
  explicit ScriptMgr(IScriptHost* host = nullptr) : host_(host) {}
  virtual ~ScriptMgr() = default;
  ScriptMgr(const ScriptMgr&) = delete;
  ScriptMgr& operator=(const ScriptMgr&) = delete;

  // Loads data root + "script\" + fileName. False, without a message, for an empty name; false
  // after "not open file" and the file-open box captioned "ScriptMgr::Load" when it cannot be
  // opened (the lines held before stay).
  virtual bool Load(const std::string& fileName);
  // Runs the script for this frame: Update2 until it returns false, at most kMaxLinesPerTurn
  // lines. Nothing without a host.
  virtual void Update();
  // owner := current object := object.
  virtual void SetOwner(IScriptObject* object);
  // The program counter to the first line whose command is exactly label; a missing label shows
  // "ラベルが見つかりません:" + label captioned "ScriptMgr::Search" and ends the process (1).
  virtual void Search(const std::string& label);
  virtual void AddLine(std::string text, std::int32_t lineNumber = 0);
  // Executes the line at the program counter; true when the next line may run in the same turn.
  // False, doing nothing, without a host, a current object or lines; a program counter outside
  // the lines is taken as the final "eof" (back to 0).
  virtual bool Update2();
  // An object leaves the world: a script whose current object it was goes back to its owner
  // (and forgets the owner when that is the one leaving).
  virtual void ForgetObject(const IScriptObject* object);

  const std::vector<std::unique_ptr<Script>>& Lines() const { return lines_; }
  std::int32_t GetProgramCounter() const { return pc_; }
  void SetProgramCounter(std::int32_t pc) { pc_ = pc; }
  IScriptObject* GetOwner() const { return owner_; }
  IScriptObject* GetCurrentObject() const { return current_; }
  void SetCurrentObject(IScriptObject* object) { current_ = object; }
  // The file name it was loaded from (for reports).
  const std::string& GetFileName() const { return fileName_; }
  IScriptHost* GetHost() const { return host_; }
  // The label last jumped to ("" before any jump), and the file's line number of the line at
  // the program counter (0 for the appended "eof" or outside the lines): for the state dump.
  const std::string& GetLastLabel() const { return lastLabel_; }
  std::int32_t GetCurrentLineNumber() const;

 private:
  friend struct ScriptCommands;

  // "script FILE:LINE DETAILS" for the line being executed (the line at the program counter
  // outside a line).
  void Log(const std::string& details) const;

  IScriptHost* host_ = nullptr;
  IScriptObject* current_ = nullptr;
  IScriptObject* owner_ = nullptr;
  std::vector<std::unique_ptr<Script>> lines_;
  std::int32_t pc_ = 0;
  std::string fileName_;
  std::string lastLabel_;
  const Script* executing_ = nullptr;
  bool overrunLogged_ = false;
};
