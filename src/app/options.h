#pragma once
// The command line of automated runs and play tests. With no option the game plays as it is.

#include <cstdint>
#include <string>
#include <vector>

struct FrameFile {
  long long frame = 0;
  std::string path;
};

struct Options {
  std::string dataRoot;  // the first non-option argument
  long long frames = 0;  // 0: no limit
  bool fast = false;
  std::string input;
  std::string record;
  std::string log;
  std::vector<FrameFile> screenshots;
  std::vector<FrameFile> states;
  std::vector<std::string> exitStates;
  bool seedSet = false;
  std::uint32_t seed = 0;
  bool noDialogs = false;
  bool traceScripts = false;  // --trace-scripts: every executed script line in the event log
  bool showMoney = false;    // --show-money: the money window from the start, as "disp_money true"
  bool frameClock = false;  // --frame-clock: play time and the measured frame rate count frames
  std::string viewModel;  // --view: the model viewer instead of the title
  std::string viewMotion;
  bool hasPose = false;
  float pose = 0.0f;
  bool check = false;       // --check: report every problem of the data root, open no window
  int scale = 0;            // --scale N: window N times the client size; 0: the user setting or 1
  bool fullscreen = false;  // --fullscreen: start in the fullscreen view (F11 toggles)
  bool help = false;
  bool version = false;
};

// False with a message naming the bad argument.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* UsageText();

// The largest window scale accepted on the command line and in the user settings.
constexpr int kMaxWindowScale = 8;
