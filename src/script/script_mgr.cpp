// TEMPORARY stand-in so that the world links before the script files arrive; dropped at merge.
#include "script/script_mgr.h"

#include <cstdio>
#include <cstring>

#include "data/file_system.h"

Script::Script(std::string textValue, std::int32_t line) : text(std::move(textValue)), lineNumber(line) {
  words = SplitScriptWords(text);
  if (!words.empty()) command = words[0];
}

std::vector<std::string> SplitScriptWords(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

bool ScriptMgr::Load(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::FILE* file = OpenDataFile(GetDataRoot() + "script\\" + fileName, "rb");
  if (file == nullptr) return false;
  fileName_ = fileName;
  char buffer[1024];
  std::int32_t number = 0;
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    ++number;
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    AddLine(text, number);
  }
  std::fclose(file);
  AddLine("eof");
  return true;
}

void ScriptMgr::Update() {}

void ScriptMgr::SetOwner(IScriptObject* object) { owner_ = current_ = object; }

void ScriptMgr::Search(const std::string&) {}

void ScriptMgr::AddLine(const std::string& text, std::int32_t lineNumber) {
  lines_.push_back(std::make_unique<Script>(text, lineNumber));
}

void ScriptMgr::ForgetObject(const IScriptObject* object) {
  if (owner_ == object) owner_ = nullptr;
  if (current_ == object) current_ = owner_;
}
