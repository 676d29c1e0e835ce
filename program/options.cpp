// This port's options: one table read by the parser and by the help text.
#include "program/options.h"

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/video_formats.h"
#include "video/remaster.h"

namespace vrk {
namespace {

// The largest scale readScale accepts for the window, the capture and the remaster;
// readWindowSettings also keeps a saved scale only up to this.
constexpr int kMaxScale = 16;
constexpr int kMinSmoothRate = 24;   // frames a second of smooth motion
constexpr int kMaxSmoothRate = 480;  // fewer than 8 presentations a tick
constexpr size_t kHelpColumn = 23;  // where the explanations start in --help

// What an option does with its value (empty for an option without one); false with a
// reason in error.
using ApplyOption = bool (*)(ModernOptions& options, const std::string& value, std::string& error);

// The rows are searched in table order by findOption and printed in the same order by
// modernHelpText. A row whose help is nullptr is parsed like the others but is left out of the
// help.
struct OptionRow {
  const char* name;   // with its two dashes
  const char* value;  // the value's name in the help text; nullptr: the option takes none
  const char* help;   // lines separated by '\n'
  ApplyOption apply;
};

// A window or capture scale: a whole number from 1 to kMaxScale.
bool readScale(const char* name, const std::string& value, int& scale, std::string& error) {
  char* end = nullptr;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  // strtol with the end check refuses trailing text such as "3x". A number too large for long
  // comes back clamped by strtol and fails the bounds.
  if (value.empty() || *end != '\0' || parsed < 1 || parsed > kMaxScale) {
    error = std::string(name) + " needs a whole number from 1 to " + std::to_string(kMaxScale);
    return false;
  }
  // scale is written only on success, so a refused value leaves the option's earlier value in
  // place.
  scale = static_cast<int>(parsed);
  return true;
}

// Each apply function returns false only with a reason in error. Most flag lambdas return the true
// they assign; --no-vsync negates its false assignment to return true.
const OptionRow kOptions[] = {
    {"--data", "DIR", "change to DIR before reading any file",
     [](ModernOptions& o, const std::string& v, std::string&) {
       o.dataDir = v;
       return true;
     }},
    {"--headless", nullptr, "no window and no audio device; implies --virtual-clock",
     [](ModernOptions& o, const std::string&, std::string&) { return o.headless = true; }},
    {"--virtual-clock", nullptr, "one tick per retrace wait, as fast as possible, reproducible",
     [](ModernOptions& o, const std::string&, std::string&) { return o.virtualClock = true; }},
    {"--scale", "N", "window size as a multiple of 320x240 (default 3, or as the\nwindow was left)",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       // scaleGiven records success. It tells applyWindowSettings not to replace this scale with
       // the one kept from the last run, and tells main not to round it to whole pixels of the
       // remaster.
       return o.scaleGiven = readScale("--scale", v, o.scale, e);
     }},
    {"--remaster", "N",
     "draw the 3D scenes at N times 320x240 (2 to 5) and show\nevery frame at that size; 1, the default, is the exact show;\nnot with -sector",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       // readScale first takes 1 to kMaxScale. A number it accepts above kMaxRemasterScale is then
       // refused, and both failures give the same narrower message.
       if (!readScale("--remaster", v, o.remaster, e) || o.remaster > kMaxRemasterScale) {
         e = "--remaster needs a whole number from 1 to " + std::to_string(kMaxRemasterScale);
         return false;
       }
       return true;
     }},
    {"--smooth", nullptr,
     "smooth motion: frames at the screen's refresh rate (headless\nand captured: --smooth-rate), the 3D scenes drawn between\ntheir frames; the show itself stays at 70 ticks a second",
     [](ModernOptions& o, const std::string&, std::string&) { return o.smooth = true; }},
    {"--smooth-rate", "N",
     "with --smooth: N frames a second (24 to 480; default 60\nheadless and captured, the screen's rate in a window)",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       char* end = nullptr;
       const long parsed = std::strtol(v.c_str(), &end, 10);
       // Same parsing as readScale, with the smooth-motion bounds: 24 and 480 pass, 23 and 481
       // fail.
       if (v.empty() || *end != '\0' || parsed < kMinSmoothRate || parsed > kMaxSmoothRate) {
         e = "--smooth-rate needs a whole number from " + std::to_string(kMinSmoothRate) + " to " +
             std::to_string(kMaxSmoothRate);
         return false;
       }
       // A rate above zero marks that one was given; main refuses it without --smooth.
       o.smoothRate = static_cast<int>(parsed);
       return true;
     }},
    {"--fullscreen", nullptr, "start in fullscreen (Alt+Enter or F11 toggles)",
     [](ModernOptions& o, const std::string&, std::string&) { return o.fullscreen = o.fullscreenGiven = true; }},
    {"--hold", "KEY@FROM[-TO]",
     "hold KEY from tick FROM (to tick TO) since start-up; KEY:\n"
     "escape, backspace, enter, space, tab, up, down, left, right,\n"
     "a letter, a digit, or a scan code of two digits or more",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       KeyHold hold{};
       if (!parseKeyHold(v, hold)) {
         e = "--hold needs KEY@FROM or KEY@FROM-TO (ticks), not \"" + v + "\"";
         return false;
       }
       // Holds accumulate: each --hold adds one, in command-line order. The other options keep the
       // last value given.
       o.holds.push_back(hold);
       return true;
     }},
    {"--capture", "FILE|DIR",
     "record the show with its music into FILE (formats below),\n70 frames per second, or every frame as "
     "DIR/<tick>.png;\nimplies --headless",
     [](ModernOptions& o, const std::string& v, std::string&) {
       // Stored as written. main makes it absolute before entering the data folder, then decides
       // whether it names a video file or a folder for PNG frames.
       o.capture = v;
       return true;
     }},
    {"--capture-codec", "NAME", "another video codec of the file's format (listed below)",
     [](ModernOptions& o, const std::string& v, std::string&) {
       o.captureCodec = v;
       return true;
     }},
    {"--capture-scale", "N", "video pictures N times larger, crisp pixels (default 1)",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       return readScale("--capture-scale", v, o.captureScale, e);
     }},
    {"--list-parts", nullptr, "print the parts in order with the tick each starts at\n(nineteen: the serial picture plays twice)",
     [](ModernOptions& o, const std::string&, std::string&) { return o.listParts = true; }},
    {"--part", "NAME", "start at this part (its name or number, see --list-parts);\nthe parts before it run unseen and unheard",
     [](ModernOptions& o, const std::string& v, std::string&) {
       // Kept as text; main resolves it as a part name or number through findShowPart.
       o.part = v;
       return true;
     }},
    {"--no-vsync", nullptr, "the window shows each frame at once instead of at the screen's\n"
     "next refresh (may tear; the default waits, so nothing tears)",
     [](ModernOptions& o, const std::string&, std::string&) { return !(o.vsync = false); }},
    {"--vsync", nullptr, nullptr, [](ModernOptions& o, const std::string&, std::string&) { return o.vsync = true; }},
    {"--frame-cost", "MS", "every frame takes MS milliseconds longer (0 to 1000), to try\n"
     "the show in a window as a slower machine plays it",
     [](ModernOptions& o, const std::string& v, std::string& e) {
       char* end = nullptr;
       const long ms = std::strtol(v.c_str(), &end, 10);
       // Zero is allowed, unlike the scales. main turns the value into 64-bit nanoseconds, so 1000
       // gives 1,000,000,000.
       if (v.empty() || *end != '\0' || ms < 0 || ms > 1000) {
         e = "--frame-cost needs a whole number of milliseconds from 0 to 1000";
         return false;
       }
       o.frameCostMs = static_cast<int>(ms);
       return true;
     }},
    {"--frame-hashes", "FILE", "write \"tick hash\" of every presented frame to FILE",
     [](ModernOptions& o, const std::string& v, std::string&) {
       // Like --capture and --step-times, main makes this absolute before entering the data
       // folder, so a relative name is read from the folder the program was started in.
       o.frameHashFile = v;
       return true;
     }},
    {"--step-times", "FILE", "write the ticks, frames and processor seconds of every show\nstep to FILE",
     [](ModernOptions& o, const std::string& v, std::string&) {
       o.stepTimesFile = v;
       return true;
     }},
    {"--shots", "DIR", "where F12 saves the frame shown (default: the pictures folder,\n$XDG_PICTURES_DIR/vrk or ~/Pictures/vrk)",
     [](ModernOptions& o, const std::string& v, std::string&) {
       // screenshotFolder makes this absolute, and main calls it before changing folder.
       o.shots = v;
       return true;
     }},
    {"--quiet", nullptr, "keep the loaders' progress lines off the console (reports,\nerrors and the banner stay)",
     [](ModernOptions& o, const std::string&, std::string&) { return o.quiet = true; }},
    {"--version", nullptr, "the version of the program and of its libraries",
     [](ModernOptions& o, const std::string&, std::string&) { return o.version = true; }},
    {"--help", nullptr, "this text (also --help-all)",
     [](ModernOptions& o, const std::string&, std::string&) { return o.help = true; }},
    {"--help-all", nullptr, nullptr, [](ModernOptions& o, const std::string&, std::string&) { return o.help = true; }},
};

// Exact, case-sensitive match on the whole name with its dashes, so a prefix such as --cap is an
// unknown option.
const OptionRow* findOption(const std::string& name) {
  for (const OptionRow& row : kOptions) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// One option's lines of the help text: the option and its value, then the explanation,
// continued under itself.
std::string helpRows(const OptionRow& row) {
  // Example: "  --data DIR" is 12 characters and gets 11 spaces, so its explanation starts at
  // column 23.
  std::string left = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : std::string());
  // Padding is used only when it adds at least two spaces, that is for names up to 21 characters.
  // A longer name is followed by two spaces, so its first explanation line starts later than its
  // continuation lines.
  left += left.size() + 1 < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : std::string("  ");
  std::string text;
  std::istringstream lines(row.help);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    text += (first ? left : std::string(kHelpColumn, ' ')) + line + "\n";
    first = false;
  }
  return text;
}

// An environment variable holding an absolute path, else empty.
std::string absolutePathIn(const char* name) {
  // Relative values count as unset: HOME=home gives "", HOME=/home/u gives "/home/u".
  const char* value = std::getenv(name);
  return value && std::filesystem::path(value).is_absolute() ? value : "";
}

// base/rest with the system's own separators (backslashes on Windows, as its users read
// paths); empty when base is.
std::string pathIn(const std::string& base, const char* rest) {
  // An empty base stays empty, so chained calls never produce a relative path such as
  // ".config/vrk" inside the current folder.
  if (base.empty()) return base;
  return (std::filesystem::path(base) / rest).make_preferred().string();
}

// $HOME when it is an absolute path, else the user's home in the password database (on
// Windows %USERPROFILE% first, where HOME is seldom set); empty when none is known.
std::string homeFolder() {
#if defined(_WIN32)
  const char* profile = std::getenv("USERPROFILE");
  // USERPROFILE is taken whenever it is non-empty, without the absolute-path test that HOME gets.
  if (profile && *profile) return profile;
#endif
  const std::string home = absolutePathIn("HOME");
  if (!home.empty()) return home;
#if !defined(_WIN32)
  // Only a password-database folder starting with '/' is used. A missing entry or an empty folder
  // falls through to "".
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') return user->pw_dir;
#endif
  return "";
}

// $XDG_CONFIG_HOME, else ~/.config (on Windows %APPDATA%); empty when no home is known.
std::string configFolder() {
  // Each environment value counts only when it is absolute, so a relative XDG_CONFIG_HOME falls
  // through to the next source.
  const std::string config = absolutePathIn("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
#if defined(_WIN32)
  const std::string roaming = absolutePathIn("APPDATA");
  if (!roaming.empty()) return roaming;
#endif
  const std::string home = homeFolder();
  return pathIn(home, ".config");
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs; empty when the file has no such line
// or its value is neither "$HOME/..." nor an absolute path (the two forms the file takes).
std::string picturesFolderFromUserDirs(const std::string& file) {
  // A missing or unreadable file yields no lines, and the result is empty.
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    // The first line that starts with the key decides, even when its value turns out unusable.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // Quotes are removed only when the value both starts and ends with one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME/", 0) == 0) {
      const std::string home = homeFolder();
      // substr(5) drops "$HOME" and keeps the slash: "$HOME/Pictures" with home /home/u gives
      // /home/u/Pictures.
      return home.empty() ? home : home + value.substr(5);
    }
    return std::filesystem::path(value).is_absolute() ? value : "";
  }
  return "";
}

}  // namespace

std::string captureFormatsHelp(const std::string& indent, VideoFormatTable table) {
  std::string text;
  // One entry per extension with its default row's summary, and every encoder of that extension
  // listed under it, default first.
  for (const VideoFormat* row : videoFileKinds(table)) {
    char extension[16];
    // %-7s pads the extension to seven characters (".mkv" plus three spaces). This lines the
    // summaries up under each other and lines them up with the seven-space lead of the codecs
    // line. The 16-byte buffer cuts an extension at 15 characters.
    std::snprintf(extension, sizeof extension, "%-7s", row->extension);
    text += indent + extension + row->summary + "\n";
    text += indent + "       codecs: " + videoCodecList(row->extension, table) + "\n";
  }
  return text;
}

// The program name and every argument not starting with two dashes are kept for the show, in their
// order. args is replaced only on success, so after a failure it still holds every argument.
bool extractModernOptions(std::vector<std::string>& args, ModernOptions& options, std::string& error) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i == 0 || arg.rfind("--", 0) != 0) {
      kept.push_back(arg);
      continue;
    }
    // Only the first '=' splits, so --capture=a=b.mkv gives the value a=b.mkv.
    const size_t equals = arg.find('=');
    const bool hasValue = equals != std::string::npos;
    const std::string name = hasValue ? arg.substr(0, equals) : arg;
    std::string value = hasValue ? arg.substr(equals + 1) : std::string();
    const OptionRow* row = findOption(name);
    if (!row) {
      error = "unknown option " + name + " (see --help)";
      return false;
    }
    if (!row->value && hasValue) {
      error = name + " takes no value";
      return false;
    }
    if (row->value && !hasValue) {
      // A value-taking option as the last argument has nothing to take.
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
      // An option where the value should be is a value forgotten, never a name to use.
      if (value.rfind("--", 0) == 0) {
        error = name + " needs a value, not the option " + value;
        return false;
      }
    }
    // An empty value is refused in both forms, --data= and --data "".
    if (row->value && value.empty()) {
      error = name + " needs " + row->value + ", not an empty value";
      return false;
    }
    // The first apply function that refuses stops parsing, with its reason in error.
    if (!row->apply(options, value, error)) return false;
  }
  args.swap(kept);
  return true;
}

std::string modernHelpText() {
  std::string text =
      "Usage: vrk [options]\n"
      "\n"
      "Options of the show (one dash):\n"
      "  -h, -help          the show's help text (ends with status 255)\n"
      "  -ns, -nosound      no sound output\n"
      "  -auto, -autodetect accept the sound set-up at once\n"
      "  -manual            sound set-up mode 2\n"
      "  -ini NAME          initialisation script (default VRK.INI)\n"
      "  -16bpp             16-bit video mode\n"
      "  -double, -triple   keyframer steps between keys\n"
      "  -soft, -3dfx, -replayer  accepted, no effect\n"
      "  -sector, -s        (first argument only) the sector precalculation mode\n"
      "\n"
      "Options of this port (two dashes; --option=value also works):\n";
  // --vsync and --help-all have no help, so they parse but are not listed.
  for (const OptionRow& row : kOptions) {
    if (row.help) text += helpRows(row);
  }
  // Built from the formats table, so a new row appears here without any change to this text.
  text += "\nCapture files (--capture FILE, --capture-codec NAME):\n" + captureFormatsHelp("  ");
  text +=
      "\n"
      "Keys:\n"
      "  Up, Down, Enter    choose and accept the sound output on the set-up screen\n"
      "  Escape             a tap ends the part being played; held, it skips every part\n"
      "                     that starts while it is down, through to the banner (closing\n"
      "                     the window counts as Escape held; on the set-up screen it\n"
      "                     leaves with \"User exit!\")\n"
      "  Backspace          held, shows the debug overlay\n"
      "  F11, Alt+Enter     fullscreen on and off\n"
      "  F12                saves the frame shown as vrk-<tick>.png in the pictures\n"
      "                     folder (see --shots)\n"
      "  Pause              stops and restarts the show and its music\n"
      "The window's scale and fullscreen are kept for the next run.\n";
  return text;
}

std::string screenshotFolder(const ModernOptions& options) {
  // --shots is made absolute against the folder that is current when this runs.
  if (!options.shots.empty()) return std::filesystem::absolute(options.shots).make_preferred().string();
  // Without --shots the order is $XDG_PICTURES_DIR when absolute, then user-dirs.dirs in the
  // config folder, then home/Pictures. vrk is appended to whichever is found, and the result is
  // empty when no home is known.
  std::string pictures = absolutePathIn("XDG_PICTURES_DIR");
  if (pictures.empty() && !configFolder().empty()) {
    pictures = picturesFolderFromUserDirs(pathIn(configFolder(), "user-dirs.dirs"));
  }
  if (pictures.empty()) pictures = pathIn(homeFolder(), "Pictures");
  return pathIn(pictures, "vrk");
}

std::string windowSettingsPath() {
  // The nested pathIn keeps the result empty when no config folder is known; keepWindowSettings
  // then writes nothing.
  return pathIn(pathIn(configFolder(), "vrk"), "settings");
}

bool readWindowSettings(const std::string& path, WindowSettings& settings) {
  // A FIFO would wait for a writer, a device or a folder holds no settings.
  std::error_code failed;
  const auto kind = std::filesystem::status(path, failed).type();
  // A missing file, or one whose status cannot be read, means no settings without a message.
  if (kind == std::filesystem::file_type::not_found || failed) return false;
  if (kind != std::filesystem::file_type::regular) {
    std::fprintf(stderr, "vrk: %s is not a regular file, its settings are ignored\n", path.c_str());
    return false;
  }
  std::ifstream in(path);
  if (!in) return false;
  std::string key;
  int value = 0;
  // Reads whitespace-separated key and number pairs until one fails to parse. Unknown keys are
  // skipped, a scale outside 1 to kMaxScale leaves the earlier value, and any non-zero fullscreen
  // counts as on.
  while (in >> key >> value) {
    if (key == "scale" && value >= 1 && value <= kMaxScale) settings.scale = value;
    if (key == "fullscreen") settings.fullscreen = value != 0;
  }
  // True even when nothing was usable; settings then keeps the values the caller put in.
  return true;
}

bool writeWindowSettings(const std::string& path, const WindowSettings& settings, std::string& error) {
  std::error_code failed;
  // Creates the config folder's vrk folder on the first save.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
  if (failed) {
    error = "cannot write " + path + ": " + failed.message();
    return false;
  }
  // An existing folder or device at the path is refused rather than opened for writing.
  if (std::filesystem::exists(path, failed) && !std::filesystem::is_regular_file(path, failed)) {
    error = "cannot write " + path + ": not a regular file";
    return false;
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  bool ok = out && std::fprintf(out, "scale %d\nfullscreen %d\n", settings.scale, settings.fullscreen ? 1 : 0) > 0;
  // errno is saved at once because fclose may change it. It is reported only when the write
  // failed.
  int reason = errno;
  // A failing close fails the write. Its errno replaces the earlier one only when the write itself
  // had succeeded.
  if (out && std::fclose(out) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) error = "cannot write " + path + ": " + std::strerror(reason);
  return ok;
}

void applyWindowSettings(ModernOptions& options) {
  // Seeded with the options' own values, so keys absent from the file leave them unchanged.
  WindowSettings settings{options.scale, options.fullscreen};
  if (!readWindowSettings(windowSettingsPath(), settings)) return;
  // Values given on the command line win over the kept ones.
  if (!options.scaleGiven) options.scale = settings.scale;
  if (!options.fullscreenGiven) options.fullscreen = settings.fullscreen;
}

void keepWindowSettings(const Display& display, const ModernOptions& options) {
  WindowSettings now;
  // Nothing is kept when the display reports no window state.
  if (!display.windowState(now.scale, now.fullscreen)) return;
  // Writes only when the window ended at a scale or fullscreen state different from the run's
  // start, so an unchanged window leaves the file alone.
  if (now.scale == options.scale && now.fullscreen == options.fullscreen) return;
  const std::string path = windowSettingsPath();
  std::string error;
  if (!path.empty() && !writeWindowSettings(path, now, error)) std::fprintf(stderr, "vrk: %s\n", error.c_str());
}

}  // namespace vrk
