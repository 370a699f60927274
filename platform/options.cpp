/*
 * Turns the words of the command line into an Options record or one error message, and keeps the
 * run's record where other modules can read it. ParseOptions walks argv once, hands numbers to
 * ParseNumber and lists to ParseShots, and checks how options fit together after the last word.
 * OptionWarnings then looks at an accepted record for settings that will have no effect. The
 * shared state is `current`: until SetCommandLine has stored a record there, CommandLine and
 * SoundAskedFor answer from the defaults.
 */
#include "platform/options.h"

#include <charconv>
#include <string_view>

namespace {

Options current;

// Both bounds are inclusive, and `value` is written only on success, so a rejected text leaves the
// caller's default alone. T is deduced from the target and the bounds together; callers with plain
// int bounds for another type must name T.
template <class T>
bool ParseNumber(std::string_view text, T& value, T low, T high) {
  T v{};
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The whole text has to be used up: "13" passes, while "13x" stops at the x with p short of end.
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail too.
  if (ec != std::errc() || p != end || text.empty() || v < low || v > high) return false;
  value = v;
  return true;
}

bool ParseShots(std::string_view text, std::vector<uint32_t>& shots) {
  // A second --shots replaces the first list rather than adding to it.
  shots.clear();
  while (true) {
    const std::size_t comma = text.find(',');
    uint32_t ms = 0;
    // Without a comma, substr(0, npos) is the whole rest. "100,200" gives "100" and then "200"; an
    // empty piece, as in "100,,200" or after a last comma, fails the list.
    if (!ParseNumber<uint32_t>(text.substr(0, comma), ms, 0, 4000000000u)) return false;
    shots.push_back(ms);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string UsageText() {
  return "usage: tarve [options]\n"
         "  (no options)        the demo in a window, with the sound set-up menu\n"
         "  --headless          no window and no audio device; a virtual clock\n"
         "  --data DIR          where TARVE.DAT and TARVE.MOD are (default: the current\n"
         "                      folder, the program's folder, then ../share/tarve\n"
         "                      beside it)\n"
         "  --part N            start at part N (1 to 13)\n"
         "  --shots MS,MS,...   a PNG of the screen at the first frame at or after each time\n"
         "  --out DIR           where the shots go (default: the current folder)\n"
         "  --record DIR        every shown frame as DIR/frame-NNNNNN.png; headless also\n"
         "                      the sound from time 0 as DIR/audio.wav\n"
         "  --wav FILE          headless: the sound as a wave file (44100 Hz, stereo)\n"
         "  --video FILE        headless: a video of the show, 70 frames a second with\n"
         "                      its sound, made by ffmpeg (e.g. show.mp4)\n"
         "  --video-size native|sharp  native (the default): the 320 x 200 screen, every\n"
         "                      pixel its own colour (H.264 4:4:4), shown at 4:3; sharp:\n"
         "                      1600 x 1200, each pixel 5 x 6, 4:2:0 as every player and\n"
         "                      site takes it (many times slower and larger)\n"
         "  --escape-at MS      hold Escape from that time on\n"
         "  --sound default|none  preselect the sound set-up\n"
         "  --report FILE       a JSON report of the run\n"
         "  --digest            the report also gives a digest of each part's frames\n"
         "  --reduce-flashing   at most three flashes a second in what is shown (the\n"
         "                      window, shots, recorded frames and video)\n"
         "  --flash-report FILE headless: the flash analysis of what is shown, as JSON\n"
         "  --scale N           window of 320N x 240N pixels\n"
         "  --fullscreen        start in full screen (Alt+Enter or F11 toggles)\n"
         "  --vsync on|off      on: each display refresh shows the latest frame (the\n"
         "                      default); off: frames shown as made, 70 a second (may tear)\n"
         "  --seed N            seed of the random generator (headless default 1)\n"
         "  --memory BYTES      free memory the demo starts with\n"
         "  --help              this text\n"
         "  --version           the program's version\n"
         "keys: Escape ends the demo, F12 saves a PNG of the frame.\n";
}

// `out` is assigned only when everything has passed, so after a false return it still holds what
// the caller put there. Options may come in any order, and when one is repeated the last value
// wins. --help does not stop the walk: a bad word after it still fails.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool hasInlineValue = false;
    if (arg.starts_with("--")) {
      // Only the first '=' splits, so "--out=a=b" names the folder "a=b". A word with a single
      // dash is never split.
      const std::size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasInlineValue = true;
      }
    }
    // Takes the text after '=' if there was one, even an empty one, else the next word. Options
    // that cannot use an empty value test for it themselves.
    auto needValue = [&](std::string_view& v) {
      if (hasInlineValue) {
        v = value;
        return true;
      }
      // The next word is another option, not this one's value: "--part
      // --headless" has lost its number ("--out=--dir" still names one).
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      // i is captured by reference, so this step also keeps the loop from reading the value as an
      // option of its own.
      v = argv[++i];
      return true;
    };
    auto bad = [&](std::string_view v) {
      error = "bad value for " + std::string(arg) + ": '" + std::string(v) + "'";
      return false;
    };
    // A switch only turns on; "--headless=no" is an error and not a way to turn it off.
    auto flag = [&](bool& f) {
      if (hasInlineValue) {
        error = std::string(arg) + " takes no value";
        return false;
      }
      f = true;
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      if (!flag(o.help)) return false;
    } else if (arg == "--version") {
      if (!flag(o.version)) return false;
    } else if (arg == "--headless") {
      if (!flag(o.headless)) return false;
    } else if (arg == "--digest") {
      if (!flag(o.digest)) return false;
    } else if (arg == "--fullscreen") {
      if (!flag(o.fullscreen)) return false;
    } else if (arg == "--reduce-flashing") {
      if (!flag(o.reduceFlashing)) return false;
    } else if (arg == "--flash-report") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      o.flashReportFile = v;
    } else if (arg == "--data") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      o.dataDir = v;
    } else if (arg == "--part") {
      if (!needValue(v)) return false;
      // T is int here, from o.part and the literals. A word such as "-5" does reach this test, as
      // only "--" marks the next word as an option, and the range turns it down.
      if (!ParseNumber(v, o.part, 1, 13)) return bad(v);
    } else if (arg == "--shots") {
      if (!needValue(v)) return false;
      if (!ParseShots(v, o.shotsMs)) return bad(v);
    } else if (arg == "--out") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      o.outDir = v;
    } else if (arg == "--record") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      o.recordDir = v;
    } else if (arg == "--wav" || arg == "--video") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      (arg == "--wav" ? o.wavFile : o.videoFile) = v;
    } else if (arg == "--video-size") {
      if (!needValue(v)) return false;
      if (v != "native" && v != "sharp") return bad(v);
      o.videoSharp = v == "sharp";
    } else if (arg == "--escape-at") {
      if (!needValue(v)) return false;
      // The lower bound of 0 keeps the default of -1 out of reach, so a negative escapeAtMs can
      // only mean that the option was not given.
      if (!ParseNumber<int64_t>(v, o.escapeAtMs, 0, int64_t{1} << 40)) return bad(v);
    } else if (arg == "--sound") {
      if (!needValue(v)) return false;
      if (v == "default")
        o.sound = SoundPreset::Default;
      else if (v == "none")
        o.sound = SoundPreset::None;
      else
        return bad(v);
    } else if (arg == "--vsync") {
      if (!needValue(v)) return false;
      if (v != "on" && v != "off") return bad(v);
      o.vsync = v == "on";
    } else if (arg == "--report") {
      if (!needValue(v)) return false;
      if (v.empty()) return bad(v);
      o.reportFile = v;
    } else if (arg == "--scale") {
      if (!needValue(v)) return false;
      if (!ParseNumber(v, o.scale, 1, 16)) return bad(v);
    } else if (arg == "--seed") {
      if (!needValue(v)) return false;
      if (!ParseNumber<uint32_t>(v, o.seed, 0, 0xFFFFFFFFu)) return bad(v);
      // The seed's default of 1 can also be typed, so the value alone cannot tell whether the
      // option was given; memoryGiven does the same for a memory of 0.
      o.seedGiven = true;
    } else if (arg == "--memory") {
      if (!needValue(v)) return false;
      if (!ParseNumber<uint32_t>(v, o.memory, 0, 0xFFFFFFFFu)) return bad(v);
      o.memoryGiven = true;
    } else {
      // argv[i] and not `arg`, which has lost its "=value" by now: the message shows the word as
      // typed.
      error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  // Checked after the loop so that --headless may follow the option that needs it. With both files
  // given, the message names --video.
  if (!o.headless && (!o.wavFile.empty() || !o.videoFile.empty())) {
    error = std::string(o.videoFile.empty() ? "--wav" : "--video") + " needs --headless";
    return false;
  }
  if (!o.headless && !o.flashReportFile.empty()) {
    error = "--flash-report needs --headless";
    return false;
  }
  out = std::move(o);
  return true;
}

std::vector<std::string> OptionWarnings(const Options& o) {
  std::vector<std::string> w;
  // Only "sharp" can be noticed here: "--video-size native" leaves the record as the default has
  // it.
  if (o.videoSharp && o.videoFile.empty()) w.push_back("--video-size does nothing without --video FILE");
  if (o.digest && o.reportFile.empty()) w.push_back("--digest does nothing without --report FILE");
  // A scale of 0 is the default and cannot be typed, since --scale starts at 1, so above 0 means
  // that it was given.
  if (o.headless && o.scale > 0) w.push_back("--scale does nothing with --headless (there is no window)");
  if (o.headless && o.fullscreen) w.push_back("--fullscreen does nothing with --headless (there is no window)");
  return w;
}

// Hands out a reference to the one stored record, so a later SetCommandLine changes what its
// holders see.
const Options& CommandLine() { return current; }
SoundPreset SoundAskedFor() {
  if (current.sound == SoundPreset::Ask && current.headless) return SoundPreset::Default;
  return current.sound;
}
void SetCommandLine(const Options& options) { current = options; }
