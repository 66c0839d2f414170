#include "script/script_mgr.h"

#include <cstring>
#include <utility>

#include "data/convert.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/table_loader.h"

namespace {

bool AtLineEnd(const char* p) { return *p == '\0' || *p == '\n'; }

// The bytes of a word are taken a whole character at a time, so the 511 cut and the scan for
// the closing quote never split a double-byte character.
const char* ScanTo(const char* p, char stop) {
  while (!AtLineEnd(p) && *p != stop) p += SjisCharBytes(p);
  return p;
}

}  // namespace

Script::Script(std::string textIn, std::int32_t lineNumberIn)
    : text(std::move(textIn)), lineNumber(lineNumberIn), words(SplitScriptWords(text)) {
  if (!words.empty()) command = words[0];
}

std::vector<std::string> SplitScriptWords(const std::string& line) {
  std::vector<std::string> words;
  const char* p = line.c_str();
  while (*p == ' ') ++p;
  while (!AtLineEnd(p)) {
    const char* begin = p;
    const char* end;
    if (*p == '"') {
      begin = p + 1;
      end = ScanTo(begin, '"');
      p = *end == '"' ? end + 1 : end;
    } else {
      end = ScanTo(p, ' ');
      p = end;
    }
    words.push_back(CutSjis(std::string(begin, end), kMaxScriptWordBytes));
    while (*p == ' ') ++p;
  }
  return words;
}

bool ScriptMgr::Load(const std::string& fileName) {
  if (fileName.empty()) return false;
  CLoader loader;
  if (!OpenTableFile(loader, GetDataRoot() + "script\\" + fileName, "ScriptMgr::Load")) return false;
  lines_.clear();
  fileName_ = fileName;
  std::int32_t lineNumber = 0;
  while (!loader.IsEof()) {
    loader.ReadLine();
    ++lineNumber;
    loader.TrimLeadingSpaces();
    loader.RemoveAll('\n');
    const char* line = loader.GetLine();
    if (line[0] == '\0' || loader.LineStartsWith("//") || loader.LineStartsWith(";")) continue;
    if (loader.LineStartsWith("eof")) break;
    AddLine(line, lineNumber);
  }
  AddLine("eof");
  pc_ = 0;
  return true;
}

void ScriptMgr::Update() {}

void ScriptMgr::SetOwner(IScriptObject* object) {
  owner_ = object;
  current_ = object;
}

void ScriptMgr::Search(const std::string& label) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string& command = lines_[i]->command;
    if (command == "eof") break;
    if (command == label) {
      pc_ = static_cast<std::int32_t>(i);
      return;
    }
  }
  ShowInfo(Utf8ToSjis("ラベルが見つかりません:") + label, "ScriptMgr::Search");
  ExitProcess(1);
}

void ScriptMgr::AddLine(const std::string& text, std::int32_t lineNumber) {
  lines_.push_back(std::make_unique<Script>(text, lineNumber));
}

void ScriptMgr::ForgetObject(const IScriptObject* object) {
  if (object == nullptr) return;
  if (owner_ == object) {
    owner_ = nullptr;
    current_ = nullptr;
  } else if (current_ == object) {
    current_ = owner_;
  }
}
