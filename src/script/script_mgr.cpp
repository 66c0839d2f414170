#include "script/script_mgr.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/process_state.h"
#include "data/convert.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/script_line.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "script/operand.h"
#include "script/script_host.h"
#include "script/script_parser.h"

namespace {

bool AtLineEnd(const char* p) { return *p == '\0' || *p == '\n'; }

// SjisCharBytes, with the ASCII bytes that make up most of a script decided inline: the splitter
// is most of the time of a script's load.
std::size_t CharBytes(const char* p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x81 || (lead > 0x9F && lead < 0xE0) || lead > 0xFC) return 1;
  // The same rule as SjisCharBytes: a lead byte makes a pair only with a byte that can end one.
  const auto trail = static_cast<unsigned char>(p[1]);
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

// A word's bytes from begin up to stop (or the end of the line), a whole character at a time, so
// that neither the scan for the closing quote nor the 511-byte cut splits a double-byte
// character. end: where the word stops in the line; kept: where its kept bytes end.
struct WordScan {
  const char* end;
  const char* kept;
};
WordScan ScanTo(const char* begin, char stop) {
  const char* p = begin;
  const char* kept = begin;
  while (!AtLineEnd(p) && *p != stop) {
    const std::size_t n = CharBytes(p);
    p += n;
    if (static_cast<std::size_t>(p - begin) <= kMaxScriptWordBytes) kept = p;
  }
  return {p, kept};
}

// The row of a command word in the interpreter's table; -1 for none.
std::int16_t FindCommand(const std::string& word);

}  // namespace

Script::Script(std::string textIn, std::int32_t lineNumberIn)
    : text(std::move(textIn)), lineNumber(lineNumberIn), words(SplitScriptWords(text)) {
  if (!words.empty()) command = words[0];
  commandIndex = FindCommand(command);
}

std::vector<std::string> SplitScriptWords(const std::string& line) {
  // The words are found first and made after, so that the vector is allocated once at its size
  // (a script of many lines keeps every one).
  struct Span {
    const char* begin;
    const char* end;
  };
  constexpr std::size_t kSpansAtHand = 16;
  std::array<Span, kSpansAtHand> atHand;
  std::vector<Span> more;
  std::size_t count = 0;
  const char* p = line.c_str();
  while (*p == ' ') ++p;
  while (!AtLineEnd(p)) {
    const bool quoted = *p == '"';
    const char* begin = quoted ? p + 1 : p;
    const WordScan word = ScanTo(begin, quoted ? '"' : ' ');
    if (count < kSpansAtHand) {
      atHand[count] = {begin, word.kept};
    } else {
      more.push_back({begin, word.kept});
    }
    ++count;
    p = quoted && *word.end == '"' ? word.end + 1 : word.end;
    while (*p == ' ') ++p;
  }
  std::vector<std::string> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Span& span = i < kSpansAtHand ? atHand[i] : more[i - kSpansAtHand];
    words.emplace_back(span.begin, span.end);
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
    // The reader ends a line at its first line feed, so the only one a line holds is its last
    // byte: dropping that removes every line feed without another pass over the line.
    const char* line = loader.GetLine();
    std::size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length == 0 || line[0] == ';' || (line[0] == '/' && line[1] == '/')) continue;
    if (std::strncmp(line, "eof", 3) == 0) break;
    AddLine(std::string(line, length), lineNumber);
  }
  AddLine("eof");
  pc_ = 0;
  return true;
}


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
      lastLabel_ = label;
      if (EventLog::Get().IsOpen()) Log("jump " + SjisToUtf8(label));
      return;
    }
  }
  ShowInfo(Utf8ToSjis("ラベルが見つかりません:") + label, "ScriptMgr::Search");
  ExitProcess(1);
}

void ScriptMgr::AddLine(std::string text, std::int32_t lineNumber) {
  lines_.push_back(std::make_unique<Script>(std::move(text), lineNumber));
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

std::int32_t ScriptMgr::GetCurrentLineNumber() const {
  if (pc_ < 0 || static_cast<std::size_t>(pc_) >= lines_.size()) return 0;
  return lines_[static_cast<std::size_t>(pc_)]->lineNumber;
}

void ScriptMgr::Log(const std::string& details) const {
  EventLog& log = EventLog::Get();
  if (!log.IsOpen()) return;
  std::int32_t line = executing_ != nullptr ? executing_->lineNumber : GetCurrentLineNumber();
  log.Write("script", SjisToUtf8(fileName_) + ":" + std::to_string(line) + " " + details);
}

// ---------------------------------------------------------------------------------------------
// The interpreter.

namespace {

bool g_trace = false;

const ProcessStateReset kScriptTraceReset("script trace", ResetStage::World, [] { g_trace = false; });

// What a command does to the program counter and the turn.
enum class Flow {
  Continue,  // the next line, in this turn
  Yield,     // the next line, in a later turn
  Restart,   // the first line, in a later turn
};

// The words of the line being executed, as many as its command reads: a word the line does not
// have reads as "".
constexpr std::size_t kMaxCommandWords = 5;
const std::string kNoWord;

struct Args {
  const Script& line;
  std::array<const std::string*, kMaxCommandWords> words;
  const std::string& operator[](std::size_t i) const { return *words[i]; }
};

using Handler = Flow (*)(ScriptMgr&, const Args&);

struct Command {
  const char* word;
  std::uint8_t words;  // the command word included
  Handler run;
};

}  // namespace

void SetScriptTrace(bool on) { g_trace = on; }
bool IsScriptTraceOn() { return g_trace; }

// The command table and its handlers, which reach into the script (a friend of ScriptMgr).
struct ScriptCommands {
  static const std::array<Command, 54>& Table();

  static IScriptHost& Host(ScriptMgr& s) { return *s.host_; }
  static IScriptObject& Current(ScriptMgr& s) { return *s.current_; }

  // Handlers that switch to another mode or start a timed action of the current object.
  template <void (IScriptHost::*F)()>
  static Flow HostYield(ScriptMgr& s, const Args&) {
    (Host(s).*F)();
    return Flow::Yield;
  }
  template <void (IScriptHost::*F)()>
  static Flow HostContinue(ScriptMgr& s, const Args&) {
    (Host(s).*F)();
    return Flow::Continue;
  }
  template <void (IScriptHost::*F)(const std::string&)>
  static Flow HostWord(ScriptMgr& s, const Args& a) {
    (Host(s).*F)(a[1]);
    return Flow::Continue;
  }
  template <void (IScriptObject::*F)()>
  static Flow ObjectYield(ScriptMgr& s, const Args&) {
    (Current(s).*F)();
    return Flow::Yield;
  }

  static Flow LoadBgm(ScriptMgr& s, const Args& a, bool byId) {
    const bool loaded = byId ? Host(s).LoadBgmId(a[1]) : Host(s).LoadBgm(a[1]);
    // The music player has reported the failure; the game cannot go on without its music.
    if (!loaded) ExitProcess(1);
    return Flow::Continue;
  }

  static Flow Turn(ScriptMgr& s, const Args& a, bool rotate) {
    CScriptParser parser;
    parser.Parse(a.line.words);
    if (rotate) {
      Current(s).StartRotate(parser.speed, parser.max, parser.axis);
    } else {
      Current(s).StartMove(parser.speed, parser.max, parser.axis);
    }
    return Flow::Yield;
  }

  // Jumps when the comparison fails.
  static Flow JumpUnless(ScriptMgr& s, bool holds, const std::string& label) {
    if (!holds) s.Search(label);
    return Flow::Continue;
  }

  static Flow JumpOnEvent(ScriptMgr& s, const char* kind, const Args& a) {
    if (Host(s).TakeEvent(kind, a[1])) s.Search(a[2]);
    return Flow::Continue;
  }
};

const std::array<Command, 54>& ScriptCommands::Table() {
  using C = ScriptCommands;
  using H = IScriptHost;
  using O = IScriptObject;
  // In the order the game tests them; every word is compared exactly, so the order decides
  // nothing but that message text comes last.
  static constexpr std::array<Command, 54> table = {{
      {"eof", 1, [](ScriptMgr&, const Args&) { return Flow::Restart; }},
      {"end", 1, [](ScriptMgr&, const Args&) { return Flow::Restart; }},
      {"title", 1, [](ScriptMgr& s, const Args&) {
         Host(s).Title();
         return Flow::Restart;
       }},
      {"ending", 1, [](ScriptMgr& s, const Args&) {
         Host(s).Ending();
         return Flow::Restart;
       }},
      {"save_point", 1, &C::HostYield<&H::SavePoint>},
      {"delete", 1, [](ScriptMgr& s, const Args&) {
         Current(s).Kill();
         s.current_ = s.owner_;
         return Flow::Restart;
       }},
      {"display", 2, [](ScriptMgr& s, const Args& a) {
         Current(s).SetDisplay(ToBool(a[1]));
         return Flow::Continue;
       }},
      {"op_other_object", 2, [](ScriptMgr& s, const Args& a) {
         IScriptObject* other = Host(s).FindObjectByUniqueId(a[1]);
         if (other == nullptr) {
           ShowInfo(Utf8ToSjis("ユニークIDが見つかりませんでした:") + a[1], "ScriptMgr::Update2");
           ExitProcess(1);
         }
         s.current_ = other;
         return Flow::Continue;
       }},
      {"op_self_object", 1, [](ScriptMgr& s, const Args&) {
         s.current_ = s.owner_;
         return Flow::Continue;
       }},
      {"change_model", 2, [](ScriptMgr& s, const Args& a) {
         Current(s).SetModel(a[1]);
         return Flow::Continue;
       }},
      {"load_bgm", 2, [](ScriptMgr& s, const Args& a) { return LoadBgm(s, a, false); }},
      {"load_bgm_id", 2, [](ScriptMgr& s, const Args& a) { return LoadBgm(s, a, true); }},
      {"play_bgm", 1, &C::HostContinue<&H::PlayBgm>},
      {"stop_bgm", 1, &C::HostContinue<&H::StopBgm>},
      {"store_bgm", 1, &C::HostContinue<&H::StoreBgm>},
      {"pull_out_bgm", 1, &C::HostContinue<&H::PullOutBgm>},
      {"play_sound", 2, &C::HostWord<&H::PlaySound>},
      {"load_scene", 1, [](ScriptMgr& s, const Args& a) {
         CScriptParser parser;
         parser.Parse(a.line.words);
         Host(s).RequestSceneChange(parser.fileName, parser.pos, parser.angleY);
         return Flow::Restart;
       }},
      {"transition_in", 1, &C::HostYield<&H::TransitionIn>},
      {"transition_out", 1, &C::HostYield<&H::TransitionOut>},
      {"input_box_do", 1, &C::HostYield<&H::OpenInputBox>},
      {"input_box_set_caption", 2, &C::HostWord<&H::SetInputBoxCaption>},
      {"input_box_set_value", 2, &C::HostWord<&H::SetInputBoxValue>},
      {"if_var", 5, [](ScriptMgr& s, const Args& a) {
         const std::int32_t left = EvaluateOperand(a[1], s.current_, s.host_);
         const std::int32_t right = EvaluateOperand(a[3], s.current_, s.host_);
         return JumpUnless(s, Compare(a[2], left, right), a[4]);
       }},
      {"set_var", 3, [](ScriptMgr& s, const Args& a) {
         SetVar(a[1], a[2], s.current_, s.host_);
         return Flow::Continue;
       }},
      {"add_var", 3, [](ScriptMgr& s, const Args& a) {
         AddVar(a[1], a[2], s.current_, s.host_);
         return Flow::Continue;
       }},
      {"if_use_item", 3, [](ScriptMgr& s, const Args& a) { return JumpOnEvent(s, "if_use_item", a); }},
      {"if_dead_npc", 3, [](ScriptMgr& s, const Args& a) { return JumpOnEvent(s, "if_dead_npc", a); }},
      {"goto", 2, [](ScriptMgr& s, const Args& a) {
         s.Search(a[1]);
         return Flow::Continue;
       }},
      {"if_item", 5, [](ScriptMgr& s, const Args& a) {
         const std::int32_t count = Host(s).GetItemCount(a[1]);
         const std::int32_t right = EvaluateOperand(a[3], s.current_, s.host_);
         return JumpUnless(s, Compare(a[2], count, right), a[4]);
       }},
      {"add_item", 3, [](ScriptMgr& s, const Args& a) {
         Host(s).AddItem(a[1], ToInt(a[2]));
         return Flow::Continue;
       }},
      {"init_select", 2, [](ScriptMgr& s, const Args& a) {
         Host(s).InitSelect(ToInt(a[1]));
         return Flow::Continue;
       }},
      {"add_select", 3, [](ScriptMgr& s, const Args& a) {
         Host(s).AddSelect(a[1], a[2]);
         return Flow::Continue;
       }},
      {"add_select_ex", 4, [](ScriptMgr& s, const Args& a) {
         Host(s).AddSelectWithCount(a[1], a[2], ToInt(a[3]));
         return Flow::Continue;
       }},
      {"do_select", 1, [](ScriptMgr& s, const Args&) {
         // A list without cells could never be decided: the choice would hold the game forever.
         if (Host(s).GetSelectCount() < 1) {
           s.Log("empty-select");
           return Flow::Continue;
         }
         Host(s).DoSelect();
         return Flow::Yield;
       }},
      {"jump_select", 1, [](ScriptMgr& s, const Args&) {
         const std::string id = Host(s).GetDecidedSelectId();
         // A cell without an id names no label; the search would end the game.
         if (id.empty()) {
           s.Log("no-select-id");
         } else {
           s.Search(id);
         }
         return Flow::Continue;
       }},
      {"init_shop", 1, &C::HostContinue<&H::InitShop>},
      {"add_shop_item", 2, &C::HostWord<&H::AddShopItem>},
      {"do_shop", 1, &C::HostYield<&H::DoShop>},
      {"go_menu", 1, &C::HostYield<&H::GoMenu>},
      {"wait", 2, [](ScriptMgr& s, const Args& a) {
         Current(s).Wait(ToInt(a[1]));
         return Flow::Yield;
       }},
      {"wait_all", 2, [](ScriptMgr& s, const Args& a) {
         Host(s).WaitAll(ToInt(a[1]));
         return Flow::Yield;
       }},
      {"click_wait", 1, &C::ObjectYield<&O::WaitClick>},
      {"contact_wait", 1, &C::ObjectYield<&O::WaitTouch>},
      {"on", 1, &C::HostContinue<&H::EnableControl>},
      {"off", 1, &C::HostContinue<&H::DisableControl>},
      {"rot", 1, [](ScriptMgr& s, const Args& a) { return Turn(s, a, true); }},
      {"move", 1, [](ScriptMgr& s, const Args& a) { return Turn(s, a, false); }},
      {"face_to_player", 1, &C::ObjectYield<&O::FacePlayer>},
      {"disp_money", 2, [](ScriptMgr& s, const Args& a) {
         Host(s).SetMoneyVisible(ToBool(a[1]));
         return Flow::Continue;
       }},
      {"set_player_name", 1, &C::HostContinue<&H::SetPlayerNameFromInputBox>},
      {"msg_wait", 1, &C::HostYield<&H::MessageWait>},
      {"msg_clear", 1, &C::HostContinue<&H::ClearMessage>},
      {"msg", 2, &C::HostWord<&H::AppendMessage>},
  }};
  static_assert([] {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].words < 1 || table[i].words > kMaxCommandWords) return false;
      for (std::size_t j = 0; j < i; ++j) {
        if (std::string_view(table[i].word) == table[j].word) return false;
      }
    }
    return true;
  }(), "every command word once, each reading between its own word and kMaxCommandWords words");
  return table;
}

std::vector<std::string> ScriptCommandWords() {
  std::vector<std::string> words;
  for (const Command& command : ScriptCommands::Table()) words.emplace_back(command.word);
  return words;
}

namespace {

std::int16_t FindCommand(const std::string& word) {
  // Every command word is lower-case ASCII letters and '_': message lines (often Shift-JIS) and
  // labels ('*') are told apart at once, and the rest is compared only with the few words of
  // its first letter.
  if (word.empty() || word[0] < 'a' || word[0] > 'z') return -1;
  using Bucket = std::vector<std::int16_t>;
  static const std::array<Bucket, 26> byFirstLetter = [] {
    std::array<Bucket, 26> buckets;
    const auto& table = ScriptCommands::Table();
    for (std::size_t i = 0; i < table.size(); ++i) {
      buckets[static_cast<std::size_t>(table[i].word[0] - 'a')].push_back(static_cast<std::int16_t>(i));
    }
    return buckets;
  }();
  const auto& table = ScriptCommands::Table();
  for (const std::int16_t i : byFirstLetter[static_cast<std::size_t>(word[0] - 'a')]) {
    if (word == table[static_cast<std::size_t>(i)].word) return i;
  }
  return -1;
}

}  // namespace

bool ScriptMgr::Update2() {
  if (host_ == nullptr || current_ == nullptr || lines_.empty()) return false;
  if (pc_ < 0 || static_cast<std::size_t>(pc_) >= lines_.size()) {
    pc_ = 0;
    return false;
  }
  const Script& line = *lines_[static_cast<std::size_t>(pc_)];
  const ScriptLineScope where(fileName_, line.lineNumber);
  // Put back however the line ends: a fatal exit may unwind through here (the fuzz targets').
  struct Executing {
    const Script*& slot;
    const Script* outer;
    ~Executing() { slot = outer; }
  } executing{executing_, executing_};
  executing_ = &line;
  if (g_trace) Log(SjisToUtf8(line.command));

  Flow flow = Flow::Continue;
  if (line.commandIndex < 0) {
    host_->AppendMessage(line.text);
  } else {
    const Command& command = ScriptCommands::Table()[static_cast<std::size_t>(line.commandIndex)];
    Args args{line, {}};
    for (std::size_t i = 0; i < kMaxCommandWords; ++i) {
      args.words[i] = i < command.words && i < line.words.size() ? &line.words[i] : &kNoWord;
    }
    flow = command.run(*this, args);
  }

  switch (flow) {
    case Flow::Continue:
      ++pc_;
      return true;
    case Flow::Yield:
      ++pc_;
      return false;
    case Flow::Restart:
      pc_ = 0;
      return false;
  }
  return false;
}

void ScriptMgr::Update() {
  if (host_ == nullptr) return;
  for (std::int32_t n = 0; n < kMaxLinesPerTurn; ++n) {
    if (!Update2()) {
      overrunLogged_ = false;
      return;
    }
  }
  // A loop without a yielding line: the turn ends here and the loop goes on next frame.
  if (!overrunLogged_) {
    Log("overrun");
    overrunLogged_ = true;
  }
}
