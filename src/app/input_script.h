#pragma once
// Input scripts: recorded or hand-written keyboard and mouse input, replayed frame by frame.
//
// One event per line, "FRAME ACTION ARGS", '#' starts a comment. Frames count the frames that
// run (the first update is frame 1); the events of a frame are applied before its key poll.
//   down KEY | up KEY | tap KEY            (tap: down at FRAME, up at FRAME+1)
//   move X Y                               (pointer to client pixel X, Y)
//   click [left|right] X Y                 (move, then tap the button)
//   text "UTF-8 text"                      (typed into the input box)
//   answer yes|no                          (the answer to the next yes/no box)
//   focus lost | focus gained
// "N focus lost" lets frame N finish and then pauses the game; the "M focus gained" that must
// follow resumes it after M - N frame lengths of paused time, during which no frame runs.
//
// Frame numbers and pause lengths are bounded when the script is read: the frame after a tap
// or click stays far from overflow, and a pause of at most kMaxPauseFrames frames of at most
// 1000 ms each fits the 32-bit tick difference it is measured with (a longer one never ends).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

inline constexpr long long kMaxScriptFrame = 1'000'000'000'000;
inline constexpr long long kMaxPauseFrames = 1'000'000;

struct ScriptEvent {
  enum Kind { Down, Up, Move, Text, Answer, FocusLost, FocusGained };
  long long frame = 0;
  int line = 0;
  Kind kind = Down;
  int key = 0;
  platform::Point point;
  std::string text;
  bool yes = false;
};

class InputScript {
 public:
  // Parses a whole script; on error returns false with "NAME:LINE: reason".
  bool Parse(std::string_view text, const std::string& name, std::string& error);
  bool Load(const std::string& path, std::string& error);
  const std::vector<ScriptEvent>& Events() const { return events_; }

 private:
  std::vector<ScriptEvent> events_;
};

// What applying a script event does beyond the key table and the pointer.
struct ScriptSink {
  std::function<void(int vk)> keyDown;  // a keyboard key went down (WM_KEYDOWN)
  std::function<void(const std::string& text)> text;
  std::function<void(bool yes)> answer;
  std::function<void()> focusLost;
  std::function<void()> focusGained;
};

// The keyboard and mouse of a replayed script. The pointer exists only in the program.
class ScriptedInput : public platform::IInput {
 public:
  explicit ScriptedInput(const InputScript& script) : events_(script.Events()) {}

  // The window's keys (F11, F12) go to the sink only: the key table never sees them.
  bool IsKeyDown(int vk) override { return vk >= 0 && vk < vk::Count && down_[vk] && !platform::IsWindowKey(vk); }
  platform::Point GetCursorPos() override { return pointer_; }
  void SetCursorPos(platform::Point p) override { pointer_ = p; }
  void SetCursorVisible(bool) override {}

  // Applies the events of this frame, up to (not including) a pending "focus gained".
  void ApplyFrame(long long frame, const ScriptSink& sink);
  // One pass of the message loop while paused; true when the pause has lasted its length
  // (then the "focus gained" has been applied).
  bool PausedPass(std::uint32_t elapsedMs, std::uint32_t frameMs, bool countPasses, const ScriptSink& sink);
  bool Paused() const { return pausedSince_ >= 0; }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  bool down_[vk::Count] = {};
  platform::Point pointer_;
  long long pausedSince_ = -1;
  long long pausedPasses_ = 0;
};

// Writes the real keyboard and mouse as an input script (replayable with --input).
class InputRecorder {
 public:
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  // The keys and pointer the poll of this frame sees.
  void Sample(long long frame, platform::IInput& input);
  // ESC closes the game before any poll sees it: it is written on the last frame that ran.
  void Escape(long long lastFrame);
  void FocusLost(long long lastFrame);
  void FocusGained(long long resumeFrame);
  ~InputRecorder();

 private:
  void Line(const std::string& text);
  std::FILE* file_ = nullptr;
  bool down_[vk::Count] = {};
  bool havePointer_ = false;
  platform::Point pointer_;
};

// The real input seen through one sample per frame, taken at the key poll: every read of a
// frame sees the same keys, and the pointer as the poll saw it (moved by the game's own warps).
class FrameInput : public platform::IInput {
 public:
  explicit FrameInput(platform::IInput& source) : source_(source) {}
  void Sample();
  bool IsKeyDown(int vk) override;
  platform::Point GetCursorPos() override;
  void SetCursorPos(platform::Point p) override;
  void SetCursorVisible(bool visible) override { source_.SetCursorVisible(visible); }
  platform::IInput& Source() { return source_; }

 private:
  platform::IInput& source_;
  bool sampled_ = false;
  bool down_[vk::Count] = {};
  platform::Point pointer_;
};
