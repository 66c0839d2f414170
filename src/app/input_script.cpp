/*
 * Turns a text script into a list of events sorted by frame, replays that list as keyboard and
 * mouse input, and records real input in the same text form. Parsing checks the whole script
 * before it hands over any event. Replay keeps one position in the list: running frames move it
 * through the ordinary events, and a pause moves it past the event that ends the pause. Recording
 * writes changes only, so its lines read back as the same key and pointer states. A separate
 * wrapper freezes real input once per frame so that all reads between two samples agree.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

struct Cursor {
  // A view into the script text, not a copy, so that text must outlive the cursor and the words
  // taken from it.
  std::string_view rest;

  void SkipSpaces() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  // Gives an empty word at the end of the line, which callers treat like any other wrong word.
  std::string_view Word() {
    SkipSpaces();
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
  }
  bool AtEnd() {
    SkipSpaces();
    return rest.empty();
  }
};

// The whole word must be a number: "12x", "+5" and values too large for the type are refused.
// After a failure out may still have changed, as "12x" stores 12.
bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The quoted argument of "text": backslash escapes \" \\ and \n.
bool ParseQuoted(Cursor& c, std::string& out) {
  c.SkipSpaces();
  if (c.rest.empty() || c.rest.front() != '"') return false;
  // The cursor moves only once the closing quote is found; an unclosed text leaves it where it
  // was.
  std::size_t i = 1;
  out.clear();
  while (i < c.rest.size()) {
    char ch = c.rest[i];
    if (ch == '"') {
      c.rest.remove_prefix(i + 1);
      return true;
    }
    // Only \n is translated; any other escaped character stands for itself, which covers the quote
    // and the backslash.
    if (ch == '\\' && i + 1 < c.rest.size()) {
      char e = c.rest[i + 1];
      out += e == 'n' ? '\n' : e;
      i += 2;
      continue;
    }
    out += ch;
    ++i;
  }
  return false;
}

// Drops a '#' comment, outside a quoted text.
std::string_view StripComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Skips the escaped character, so \" does not end the quoted text. In 5 text "a\"#b" # note,
    // the first # is kept and the line is cut at the second.
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

bool InputScript::Parse(std::string_view text, const std::string& name, std::string& error) {
  // Cleared first and filled only at the very end, so a failed parse leaves an empty script, never
  // half of one.
  events_.clear();
  std::vector<ScriptEvent> events;
  int lineNumber = 0;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error = name + ":" + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  // The <= lets empty text, or text ending in a newline, give one last blank line, which then
  // leaves the loop through the break.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Accepts Windows line ends; Load reads in binary, so the '\r' gets this far.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Cursor c{StripComment(raw)};
    if (c.AtEnd()) {
      if (end == text.size()) break;
      continue;
    }
    ScriptEvent e;
    e.line = lineNumber;
    std::string_view frameWord = c.Word();
    if (!ParseInt(frameWord, e.frame) || e.frame < 1) {
      return fail("expected a frame number (1 or more), found '" + std::string(frameWord) + "'");
    }
    if (e.frame > kMaxScriptFrame) {
      return fail("frame " + std::string(frameWord) + " is past the last frame a script may name (" +
                  std::to_string(kMaxScriptFrame) + ")");
    }
    std::string action(c.Word());
    auto key = [&](int& out) {
      std::string_view word = c.Word();
      out = vk::FromName(word);
      if (out < 0) return fail("unknown key '" + std::string(word) + "'");
      return true;
    };
    auto point = [&](platform::Point& p) {
      // X is read before Y, because declarators are evaluated in order. The range check also makes
      // the later narrowing to int exact.
      long long x = 0, y = 0;
      std::string_view xs = c.Word(), ys = c.Word();
      if (!ParseInt(xs, x) || !ParseInt(ys, y) || x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) {
        return fail("expected two pixel coordinates X Y");
      }
      p = {static_cast<int>(x), static_cast<int>(y)};
      return true;
    };
    if (action == "down" || action == "up" || action == "tap") {
      if (!key(e.key)) return false;
      e.kind = action == "up" ? ScriptEvent::Up : ScriptEvent::Down;
      events.push_back(e);
      // "10 tap KEY" becomes a down at 10 and an up at 11, so the poll of frame 10 sees the key
      // held.
      if (action == "tap") {
        ScriptEvent up = e;
        up.kind = ScriptEvent::Up;
        up.frame = e.frame + 1;
        events.push_back(up);
      }
    } else if (action == "move") {
      e.kind = ScriptEvent::Move;
      if (!point(e.point)) return false;
      events.push_back(e);
    } else if (action == "click") {
      // The button is optional, so it is read from a copy and the real cursor moves only if the
      // word was one. "5 click 100 200" leaves 100 for the X coordinate and gives a move and a
      // left down at 5, then the up at 6.
      Cursor probe = c;
      std::string_view button = probe.Word();
      int vkButton = vk::LButton;
      if (button == "left" || button == "right") {
        vkButton = button == "right" ? vk::RButton : vk::LButton;
        c = probe;
      }
      e.kind = ScriptEvent::Move;
      if (!point(e.point)) return false;
      events.push_back(e);
      ScriptEvent down = e;
      down.kind = ScriptEvent::Down;
      down.key = vkButton;
      events.push_back(down);
      ScriptEvent up = down;
      up.kind = ScriptEvent::Up;
      up.frame = e.frame + 1;
      events.push_back(up);
    } else if (action == "text") {
      e.kind = ScriptEvent::Text;
      if (!ParseQuoted(c, e.text)) return fail("text needs a quoted argument: text \"...\"");
      events.push_back(e);
    } else if (action == "answer") {
      std::string_view word = c.Word();
      if (word != "yes" && word != "no") return fail("answer takes yes or no");
      e.kind = ScriptEvent::Answer;
      e.yes = word == "yes";
      events.push_back(e);
    } else if (action == "focus") {
      std::string_view word = c.Word();
      if (word != "lost" && word != "gained") return fail("focus takes lost or gained");
      e.kind = word == "lost" ? ScriptEvent::FocusLost : ScriptEvent::FocusGained;
      events.push_back(e);
    } else {
      return fail("unknown action '" + action + "'");
    }
    // Catches extra words after any action, so a mistyped line is not half accepted.
    if (!c.AtEnd()) return fail("unexpected '" + std::string(c.rest) + "' at the end of the line");
    if (end == text.size()) break;
  }
  // Lines may come in any frame order. The sort must be stable: events of one frame keep the order
  // they were added in, so a click's move stays ahead of its button press.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  // Every pause must end, or the replay would wait for ever.
  const ScriptEvent* lost = nullptr;
  for (const ScriptEvent& e : events) {
    // Points the error message at the event's own line, since the reading loop has left lineNumber
    // at the last one.
    lineNumber = e.line;
    if (e.kind == ScriptEvent::FocusLost) {
      if (lost != nullptr) return fail("focus lost while the focus is already lost");
      lost = &e;
    } else if (e.kind == ScriptEvent::FocusGained) {
      if (lost == nullptr) return fail("focus gained without a focus lost before it");
      if (e.frame - lost->frame > kMaxPauseFrames) {
        return fail("a pause of " + std::to_string(e.frame - lost->frame) + " frames is longer than " +
                    std::to_string(kMaxPauseFrames) + " frames");
      }
      lost = nullptr;
    }
  }
  if (lost != nullptr) {
    lineNumber = lost->line;
    return fail("focus lost has no focus gained after it");
  }
  events_ = std::move(events);
  return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the input script";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

void ScriptedInput::ApplyFrame(long long frame, const ScriptSink& sink) {
  // The list is sorted and next_ only moves forward, so each event is applied once; <= also picks
  // up events of frames that were passed over.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ScriptEvent& e = events_[next_];
    if (e.kind == ScriptEvent::FocusGained) break;  // consumed by the pause
    ++next_;
    switch (e.kind) {
      case ScriptEvent::Down:
        down_[e.key] = true;
        // Mouse buttons change the key table but are not reported as keyboard presses.
        if (e.key != vk::LButton && e.key != vk::RButton && e.key != vk::MButton && sink.keyDown) {
          sink.keyDown(e.key);
        }
        break;
      case ScriptEvent::Up:
        down_[e.key] = false;
        break;
      case ScriptEvent::Move:
        pointer_ = e.point;
        break;
      case ScriptEvent::Text:
        if (sink.text) sink.text(e.text);
        break;
      case ScriptEvent::Answer:
        if (sink.answer) sink.answer(e.yes);
        break;
      case ScriptEvent::FocusLost:
        // Uses the frame named in the script, so the pause length is the difference between the
        // two focus lines. Setting it also makes Paused() true.
        pausedSince_ = e.frame;
        pausedPasses_ = 0;
        if (sink.focusLost) sink.focusLost();
        break;
      case ScriptEvent::FocusGained:
        break;
    }
  }
}

bool ScriptedInput::PausedPass(std::uint32_t elapsedMs, std::uint32_t frameMs, bool countPasses,
                               const ScriptSink& sink) {
  if (!Paused() || next_ >= events_.size()) return true;
  const ScriptEvent& gained = events_[next_];
  long long length = gained.frame - pausedSince_;
  // For a pause from frame 10 to 14 the length is 4. Counting passes, the first four return false
  // and the fifth ends it. By time with 33 ms frames, 131 / 33 = 3 is too short and 132 / 33 = 4
  // ends it, so elapsedMs must count from the start of the pause. A frame length of 0 ends it at
  // once and avoids the division.
  ++pausedPasses_;
  // elapsed >= length * frameMs, without the product (a long pause times a frame overflows it).
  bool over = countPasses ? pausedPasses_ > length
                          : frameMs == 0 || length <= static_cast<long long>(elapsedMs / frameMs);
  if (!over) return false;
  ++next_;
  // Cleared before the callback, which therefore already sees the input as running.
  pausedSince_ = -1;
  if (sink.focusGained) sink.focusGained();
  return true;
}

bool InputRecorder::Open(const std::string& path) {
  // Replaces an existing file. The heading written next starts with '#', so a replay skips it.
  file_ = std::fopen(path.c_str(), "w");
  if (file_ != nullptr) Line("# recorded input: FRAME ACTION ARGS");
  return file_ != nullptr;
}

void InputRecorder::Line(const std::string& text) {
  if (file_ == nullptr) return;
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  // Flushed line by line, so what was recorded so far is not left in the buffer if the program
  // stops abruptly.
  std::fflush(file_);
}

void InputRecorder::Sample(long long frame, platform::IInput& input) {
  if (file_ == nullptr) return;
  platform::Point p = input.GetCursorPos();
  // The first sample writes the pointer even at (0, 0), giving a replay a known start; later ones
  // write it only when it moved.
  if (!havePointer_ || p.x != pointer_.x || p.y != pointer_.y) {
    Line(std::to_string(frame) + " move " + std::to_string(p.x) + " " + std::to_string(p.y));
    havePointer_ = true;
    pointer_ = p;
  }
  for (int key = 0; key < vk::Count; ++key) {
    bool down = input.IsKeyDown(key);
    // The table starts with all keys up, so only changes are written: a key held in frames 5 to 7
    // gives a down at 5 and an up at 8.
    if (down != down_[key]) {
      Line(std::to_string(frame) + (down ? " down " : " up ") + vk::ToName(key));
      down_[key] = down;
    }
  }
}

void InputRecorder::Escape(long long lastFrame) {
  // Before any frame has run lastFrame may be 0, which is raised to 1 because the parser refuses
  // lower frames.
  Line(std::to_string(lastFrame < 1 ? 1 : lastFrame) + " down ESCAPE");
}

void InputRecorder::FocusLost(long long lastFrame) {
  Line(std::to_string(lastFrame < 1 ? 1 : lastFrame) + " focus lost");
}

// The frame is written as given: it must not be below the one written for the focus loss, or the
// parser will find the pair in the wrong order.
void InputRecorder::FocusGained(long long resumeFrame) { Line(std::to_string(resumeFrame) + " focus gained"); }

InputRecorder::~InputRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

void FrameInput::Sample() {
  for (int key = 0; key < vk::Count; ++key) down_[key] = source_.IsKeyDown(key);
  pointer_ = source_.GetCursorPos();
  sampled_ = true;
}

bool FrameInput::IsKeyDown(int vk) {
  // Until the first sample there is nothing frozen to return, so reads go straight to the source.
  if (!sampled_) return source_.IsKeyDown(vk);
  return vk >= 0 && vk < vk::Count && down_[vk];
}

platform::Point FrameInput::GetCursorPos() { return sampled_ ? pointer_ : source_.GetCursorPos(); }

void FrameInput::SetCursorPos(platform::Point p) {
  source_.SetCursorPos(p);
  // Updates the frozen pointer as well, so later reads in the same frame see the new position
  // instead of the sampled one.
  pointer_ = p;
}
