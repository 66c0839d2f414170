// The event scripts: each loaded by the game's own script loader, then every line looked at as
// the interpreter would run it: the labels its jumps need, the ids it names, the comparisons and
// variables it uses, and the lines it would show as text although they look like commands.

#include <algorithm>
#include <cctype>
#include <map>

#include "app/check/check_local.h"
#include "data/sjis.h"
#include "script/operand.h"
#include "script/script_mgr.h"
#include "script/script_parser.h"

namespace {

const std::vector<std::string>& Commands() {
  static const std::vector<std::string> words = ScriptCommandWords();
  return words;
}

bool IsCommand(const std::string& word) {
  return std::find(Commands().begin(), Commands().end(), word) != Commands().end();
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The command a word of message text was most likely meant to be: the same letters in another
// case, or within one edit (two for the longer words) of a command; empty for none. Only words
// made of ASCII letters, digits and '_' are taken: Japanese text and labels ("*x") never are.
std::string NearCommand(const std::string& word) {
  if (word.size() < 2) return std::string();
  bool letter = false;
  for (char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_') return std::string();
    letter = letter || std::isalpha(u);
  }
  if (!letter) return std::string();
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  std::size_t bestDistance = 3;
  for (const std::string& command : Commands()) {
    if (lower == command) return command;
    // Short words of text ("ok", "of") are one letter from a short command: only words of three
    // letters or more count as misspelt.
    if (word.size() < 3) continue;
    const std::size_t limit = command.size() <= 4 ? 1 : 2;
    const std::size_t d = EditDistance(word, command);
    if (d <= limit && d < bestDistance) {
      best = command;
      bestDistance = d;
    }
  }
  return best;
}

class CScriptCheck {
 public:
  CScriptCheck(CCheckReport& report, CCheckIndex& index, const std::string& name)
      : report_(report), index_(index), name_(name), file_("script\\" + name) {}

  void Run() {
    ScriptMgr script;
    if (!script.Load(name_)) return;
    const auto& lines = script.Lines();
    bool hasJumpSelect = false;
    for (const auto& line : lines) {
      if (line->command == "eof") break;
      labels_.insert(line->command);
      if (line->command == "jump_select") hasJumpSelect = true;
    }
    // What the jumps name, first: a label is no misspelt command.
    std::map<std::string, int> targets;
    for (const auto& line : lines) {
      for (const std::string& label : JumpTargets(*line, hasJumpSelect)) targets.emplace(label, line->lineNumber);
    }
    for (const auto& line : lines) {
      if (line->lineNumber == 0) continue;  // the "eof" the loader appends
      if (line->commandIndex < 0) {
        CheckTextLine(*line, targets);
        continue;
      }
      CheckCommand(*line);
      for (const std::string& label : JumpTargets(*line, hasJumpSelect)) {
        if (labels_.count(label) == 0) {
          report_.Problem(file_, line->lineNumber, "label " + Quote(label) + " of " + line->command + " is missing");
        }
      }
    }
  }

 private:
  static std::string Word(const Script& line, std::size_t i) { return i < line.words.size() ? line.words[i] : std::string(); }

  static std::vector<std::string> JumpTargets(const Script& line, bool hasJumpSelect) {
    const std::string& c = line.command;
    if (c == "goto") return {Word(line, 1)};
    if (c == "if_var" || c == "if_item") return {Word(line, 4)};
    if (c == "if_use_item" || c == "if_dead_npc") return {Word(line, 2)};
    // A cell's id is a label only for jump_select; a cell without one never jumps (the log says so).
    if ((c == "add_select" || c == "add_select_ex") && hasJumpSelect && !Word(line, 2).empty()) return {Word(line, 2)};
    return {};
  }

  void CheckTextLine(const Script& line, const std::map<std::string, int>& targets) {
    if (!line.text.empty() && line.text[0] == '\t') {
      std::size_t start = line.text.find_first_not_of("\t ");
      if (start == std::string::npos) return;
      const std::vector<std::string> words = SplitScriptWords(line.text.substr(start));
      if (!words.empty() && IsCommand(words[0])) {
        report_.Problem(file_, line.lineNumber,
                        "a tab before the command " + Quote(words[0]) + ": the game shows the line as message text");
      }
      return;
    }
    if (targets.count(line.command) > 0) return;
    const std::string near = NearCommand(line.command);
    if (!near.empty()) {
      report_.Problem(file_, line.lineNumber, Quote(line.command) + " is no command (did you mean \"" + near +
                                                  "\"?): the game shows the line as message text");
    }
  }

  void NeedId(const Script& line, const std::set<std::string>& ids, const std::string& id, const char* what,
              const char* table) {
    if (ids.count(id) == 0) {
      report_.Problem(file_, line.lineNumber, std::string(what) + " " + Quote(id) + " is not in " + table);
    }
  }

  void CheckCommand(const Script& line) {
    const std::string& c = line.command;
    const std::string w1 = Word(line, 1);
    if (c == "play_sound") {
      NeedId(line, index_.sounds, w1, "sound id", "basic_data\\sound_db.txt");
    } else if (c == "load_bgm_id") {
      NeedId(line, index_.music, w1, "music id", "basic_data\\bgm_db.txt");
    } else if (c == "load_bgm") {
      CheckFileReference(report_, file_, line.lineNumber, GetDataRoot() + "bgm\\" + w1, "music file");
    } else if (c == "change_model") {
      if (index_.models.count(w1) == 0) {
        report_.Problem(file_, line.lineNumber, "model id " + Quote(w1) + " is not in basic_data\\model_db.txt");
      }
    } else if (c == "add_item" || c == "add_shop_item" || c == "if_item" || c == "if_use_item") {
      if (index_.items.count(w1) == 0) {
        report_.Problem(file_, line.lineNumber, "item " + Quote(w1) + " is not in basic_data\\item_db.txt");
      }
      if (c == "if_use_item" && name_ == "common_script.txt") index_.itemsUsedByCommonScript.insert(w1);
    } else if (c == "op_other_object") {
      // An empty id finds the first object without one (the player has none).
      if (!w1.empty() && index_.uniqueIds.count(w1) == 0) {
        report_.Problem(file_, line.lineNumber, "unique id " + Quote(w1) + " is not the unique_id of any scene object");
      }
    } else if (c == "load_scene") {
      CScriptParser parser;
      parser.Parse(line.words);
      if (parser.fileName.empty()) {
        report_.Problem(file_, line.lineNumber, "load_scene without file_name ends the game");
      } else {
        index_.arrivals.push_back({parser.fileName, parser.pos, file_, line.lineNumber});
      }
      for (const std::string& word : line.words) {
        KeyValue kv;
        if (SplitKeyValue(word.c_str(), kv) && (kv.key == "pos" || kv.key == "angle_y")) {
          CheckDecimalValue(report_, file_, {line.lineNumber, kv.key, kv.value});
        }
      }
    }
    if (c == "if_var" || c == "if_item") {
      const std::string op = Word(line, 2);
      if (!IsComparison(op)) {
        report_.Problem(file_, line.lineNumber, "comparison " + Quote(op) +
                                                    " is none of == > < >= <=: it is always false, so the jump is always taken");
      }
    }
    if ((c == "set_var" || c == "add_var") && w1.rfind("sys.", 0) == 0) {
      const bool taken = c == "set_var" ? SetVarTakesSystemName(w1) : AddVarTakesSystemName(w1);
      if (!taken) report_.Problem(file_, line.lineNumber, c + " of " + Quote(w1) + " is ignored by the game");
    }
  }

  CCheckReport& report_;
  CCheckIndex& index_;
  std::string name_;
  std::string file_;
  std::set<std::string> labels_;
};

}  // namespace

void CheckScripts(CCheckReport& report, CCheckIndex& index) {
  const std::string common = "common_script.txt";
  CheckFileReference(report, "script\\" + common, 1, GetDataRoot() + "script\\" + common,
                     "file", "a game cannot start without the common script");
  // Each file once, under the name the scenes give it when they name it.
  std::vector<std::string> names(index.scriptsNamed.begin(), index.scriptsNamed.end());
  names.insert(names.begin(), common);
  for (const std::string& name : DataFolderFiles("script")) names.push_back(name);
  std::set<std::string> hosts;
  // The common script first: the usable items' check needs what it handles.
  for (const std::string& name : names) {
    std::string host;
    if (MatchDataPath(GetDataRoot() + "script\\" + name, &host) == DataPathMatch::Refused || host.empty()) continue;
    if (!hosts.insert(host).second) continue;
    CScriptCheck(report, index, name).Run();
  }
  for (const auto& [item, where] : index.usableItemLines) {
    if (index.itemsUsedByCommonScript.count(item) == 0) {
      report.Problem(where.first, where.second,
                     "usable item " + Quote(item) +
                         " has no if_use_item in script\\common_script.txt: using it would leave the player without control");
    }
  }
}
