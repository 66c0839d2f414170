#pragma once
// An event script: the lines of one file under "script\", each cut into words, with the program
// counter that survives from frame to frame. Loading drops empty lines and comments ("//", ";"),
// stops at a line beginning "eof" and always appends an "eof" line; a label is any line's first
// word, found from the top. The commands that run the lines arrive with the interpreter: until
// then Update runs nothing.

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
};

// The script word splitter: words separated by spaces only (a tab belongs to a word); a word
// that begins with '"' runs to the next '"' or the end of the line, without its quotes (it may
// hold spaces, and may be empty). Words are cut to kMaxScriptWordBytes.
inline constexpr std::size_t kMaxScriptWordBytes = 511;
std::vector<std::string> SplitScriptWords(const std::string& line);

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
  // Runs the script for this frame (nothing yet).
  virtual void Update();
  // owner := current object := object.
  virtual void SetOwner(IScriptObject* object);
  // The program counter to the first line whose command is exactly label; a missing label shows
  // "ラベルが見つかりません:" + label captioned "ScriptMgr::Search" and ends the process (1).
  virtual void Search(const std::string& label);
  virtual void AddLine(const std::string& text, std::int32_t lineNumber = 0);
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

 private:
  IScriptHost* host_ = nullptr;
  IScriptObject* current_ = nullptr;
  IScriptObject* owner_ = nullptr;
  std::vector<std::unique_ptr<Script>> lines_;
  std::int32_t pc_ = 0;
  std::string fileName_;
};
