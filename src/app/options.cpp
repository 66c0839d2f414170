/*
 * Turns the argument list into an Options value in one pass from left to right, and holds the
 * usage text. An argument is a known option, which may take the next argument as its value, or the
 * data root. The first bad argument ends the pass with a message and leaves the options partly
 * filled, so they are usable only after a true return. The rule that ties --motion and --pose to
 * --view is checked after the pass, so these may come in either order.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "data/convert.h"

namespace {

// The number must fill the whole text: "12x", "+5", " 7" and values too big for long long all
// fail. On failure out keeps its old value.
bool ParseCount(std::string_view text, long long& out) {
  if (text.empty()) return false;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value < 0) return false;
  out = value;
  return true;
}

// "N:FILE"; for states N may be "exit".
bool ParseFrameFile(std::string_view text, bool allowExit, FrameFile& out, bool& isExit) {
  // The first colon splits the text, so the path may hold more of them: "12:a:b.png" gives frame
  // 12 and path "a:b.png". An empty path fails here, an empty frame in ParseCount.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  std::string_view frame = text.substr(0, colon);
  out.path = std::string(text.substr(colon + 1));
  isExit = allowExit && frame == "exit";
  // For "exit" out.frame is left as it was; the caller keeps only the path.
  if (isExit) return true;
  return ParseCount(frame, out.frame) && out.frame >= 1;
}

}  // namespace

// Points to a string literal, so the caller frees nothing.
const char* UsageText() {
  return "usage: mahoroba [options] [DATA_ROOT]\n"
         "       mahoroba --check [DATA_ROOT]\n"
         "  --check              read every table, scene, script and model of the data root without\n"
         "                       a window and report each problem as FILE:LINE: message\n"
         "  --scale N            draw the game into a window N times its size (1 to 8; default: scale=N\n"
         "                       in $XDG_CONFIG_HOME/mahoroba/settings.txt, else 1)\n"
         "  --fullscreen         start in the fullscreen view (F11 toggles it; F12 saves a screenshot\n"
         "                       into the XDG pictures folder)\n"
         "  --frames N           end normally (exit code 0) after N frames\n"
         "  --fast               no pacing sleep between frames (frames run back to back)\n"
         "  --input FILE         replay an input script instead of the real keyboard and mouse\n"
         "                       (implies --no-dialogs)\n"
         "  --record FILE        write what the real keyboard and mouse did as an input script\n"
         "  --screenshot N:FILE  write the picture of frame N as PNG (repeatable)\n"
         "  --state N:FILE       write the game state as JSON after frame N (repeatable; N may be exit)\n"
         "  --log FILE           write an event log (sounds, music, modes, boxes, exit)\n"
         "  --trace-scripts      with --log: every script line executed, as script FILE:LINE WORD\n"
         "  --seed N             seed the random generator with N instead of the clock\n"
         "  --no-dialogs         message boxes go to stderr and take their default answer\n"
         "  --show-money         show the money window from the start (as a script's disp_money true)\n"
         "  --frame-clock        the clock advances one frame period per frame: play time and the\n"
         "                       measured frame rate count frames, so two runs give identical saves\n"
         "  --view MODEL_ID      show one model of the model table instead of the title (the model viewer)\n"
         "  --motion NAME        with --view: play that motion in a loop\n"
         "  --pose FRAME         with --view: hold the model at that frame of its animation timeline\n"
         "  --help, --version\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Moves i onto the value, so the loop does not read it again as an argument. The value is
    // taken as it stands, even when it begins with a dash.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      // The pass goes on after --help, so a bad argument behind it still gives an error.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--fast") {
      options.fast = true;
    } else if (arg == "--no-dialogs") {
      options.noDialogs = true;
    } else if (arg == "--show-money") {
      options.showMoney = true;
    } else if (arg == "--frame-clock") {
      options.frameClock = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--scale") {
      if (!value(v)) return false;
      long long scale = 0;
      // 0 is refused because Options::scale uses it for "not given". The upper bound also keeps
      // the cast to int below exact.
      if (!ParseCount(v, scale) || scale < 1 || scale > kMaxWindowScale) {
        error = "--scale needs a whole number from 1 to " + std::to_string(kMaxWindowScale) + ", not '" +
                std::string(v) + "'";
        return false;
      }
      options.scale = static_cast<int>(scale);
    } else if (arg == "--trace-scripts") {
      options.traceScripts = true;
    } else if (arg == "--frames") {
      if (!value(v)) return false;
      // Parsed straight into the options, where 0 means no limit; that is why an explicit 0 is an
      // error.
      if (!ParseCount(v, options.frames) || options.frames < 1) {
        error = "--frames needs a positive frame count, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--input" || arg == "--record" || arg == "--log") {
      if (!value(v)) return false;
      // The reference picks the field to fill; a repeated option replaces the earlier path.
      std::string& target = arg == "--input" ? options.input : arg == "--record" ? options.record : options.log;
      target = std::string(v);
      if (arg == "--input") options.noDialogs = true;
    } else if (arg == "--screenshot" || arg == "--state") {
      if (!value(v)) return false;
      bool isState = arg == "--state";
      FrameFile file;
      bool isExit = false;
      // "exit" is allowed for --state only: in "--screenshot exit:a.png" it goes to ParseCount and
      // fails as a number.
      if (!ParseFrameFile(v, isState, file, isExit)) {
        error = std::string(arg) + " needs N:FILE with a frame N >= 1" + (isState ? " or exit" : "") +
                ", not '" + std::string(v) + "'";
        return false;
      }
      // Exit states have no frame to match, so they get their own list of paths.
      if (isExit) {
        options.exitStates.push_back(file.path);
      } else {
        (isState ? options.states : options.screenshots).push_back(file);
      }
    } else if (arg == "--seed") {
      if (!value(v)) return false;
      long long seed = 0;
      // The limit is the largest 32-bit value, so the cast below loses nothing.
      if (!ParseCount(v, seed) || seed > 0xFFFFFFFFLL) {
        error = "--seed needs a number from 0 to 4294967295, not '" + std::string(v) + "'";
        return false;
      }
      // 0 is a valid seed, so this flag is what tells "--seed 0" from no seed.
      options.seedSet = true;
      options.seed = static_cast<std::uint32_t>(seed);
    } else if (arg == "--view" || arg == "--motion") {
      if (!value(v)) return false;
      (arg == "--view" ? options.viewModel : options.viewMotion) = std::string(v);
    } else if (arg == "--pose") {
      if (!value(v)) return false;
      std::string text(v);
      const float pose = ToFloat(text);
      // The number must span the whole text. NaN needs the isfinite test, since NaN < 0 is false
      // and would pass.
      if (text.empty() || DecimalLength(text.data(), text.data() + text.size()) != text.size() ||
          !std::isfinite(pose) || pose < 0) {
        error = "--pose needs a frame number of 0 or more, not '" + text + "'";
        return false;
      }
      // Pose 0 is valid too, so a flag records that one was given.
      options.hasPose = true;
      options.pose = pose;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and counts as the data root.
      error = "unknown option " + std::string(arg);
      return false;
    } else if (options.dataRoot.empty()) {
      options.dataRoot = std::string(arg);
    } else {
      error = "more than one data root given: '" + options.dataRoot + "' and '" + std::string(arg) + "'";
      return false;
    }
  }
  if (options.viewModel.empty() && (options.hasPose || !options.viewMotion.empty())) {
    error = "--motion and --pose go with --view";
    return false;
  }
  return true;
}
