// Program start-up, the show, shutdown and the options of this port.
#include "program/program.h"

#include "program/sound_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/settings.h"
#include "core/timer.h"
#include "platform/retrace.h"
#include "platform/sound_kit.h"
#include "program/sector_mode.h"
#include "program/show.h"
#include "runtime/command_line.h"
#include "runtime/debug_overlay.h"
#include "runtime/engine_init.h"
#include "runtime/music.h"

namespace vrk {
namespace {

constexpr int kMaxScale = 16;

void switchToTextMode() { platformDisplay().textMode(); }

void cleanUpBeforeReport(const FatalError& error) {
  if (error.kind == FatalKind::General) {
    if (musicStatusRead) kitClose();  // the result is ignored
    fpuRestore();
  }
  switchToTextMode();
}

// Splits "--name=value"; value stays empty without '='.
void splitOption(const std::string& arg, std::string& name, std::string& value, bool& hasValue) {
  const size_t equals = arg.find('=');
  hasValue = equals != std::string::npos;
  name = hasValue ? arg.substr(0, equals) : arg;
  value = hasValue ? arg.substr(equals + 1) : std::string();
}

const char* stepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::Load: return "load";
    case StepKind::Run: return "run";
    case StepKind::Free: return "free";
    case StepKind::Music: return "music";
  }
  return "?";
}

// One tab-separated line per step, "number kind ticks frames seconds label", then the
// whole run from start-up as "total - ticks frames seconds whole show".
void writeStepTimes(const std::string& path, const std::vector<StepTime>& times) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "vrk: cannot write %s\n", path.c_str());
    return;
  }
  for (const StepTime& time : times) {
    std::fprintf(file, "%d\t%s\t%lld\t%lld\t%.6f\t%s\n", time.step->number, stepKindName(time.step->kind),
                 static_cast<long long>(time.ticks), static_cast<long long>(time.frames), time.cpuSeconds,
                 time.step->label);
  }
  std::fprintf(file, "total\t-\t%lld\t%lld\t%.6f\twhole show\n", static_cast<long long>(platformTicks()),
               static_cast<long long>(platformFramesPresented()), processorSeconds());
  std::fclose(file);
}

}  // namespace

bool extractModernOptions(std::vector<std::string>& args, ModernOptions& options, std::string& error) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i == 0 || arg.rfind("--", 0) != 0) {
      kept.push_back(arg);
      continue;
    }
    std::string name, value;
    bool hasValue = false;
    splitOption(arg, name, value, hasValue);
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (hasValue) error = name + " takes no value";
      return !hasValue;
    };
    // A window or capture scale: a whole number from 1 to kMaxScale.
    auto takeScale = [&](int& scale) -> bool {
      if (!takeValue()) return false;
      char* end = nullptr;
      const long parsed = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || parsed < 1 || parsed > kMaxScale) {
        error = name + " needs a whole number from 1 to " + std::to_string(kMaxScale);
        return false;
      }
      scale = static_cast<int>(parsed);
      return true;
    };
    if (name == "--data") {
      if (!takeValue()) return false;
      options.dataDir = value;
    } else if (name == "--capture") {
      if (!takeValue()) return false;
      if (value.empty()) {
        error = "--capture needs a folder or a file name";
        return false;
      }
      options.capture = value;
    } else if (name == "--capture-scale") {
      if (!takeScale(options.captureScale)) return false;
    } else if (name == "--part") {
      if (!takeValue()) return false;
      options.part = value;
    } else if (name == "--list-parts") {
      if (!noValue()) return false;
      options.listParts = true;
    } else if (name == "--vsync") {
      if (!noValue()) return false;
      options.vsync = true;
    } else if (name == "--frame-hashes") {
      if (!takeValue()) return false;
      options.frameHashFile = value;
    } else if (name == "--step-times") {
      if (!takeValue()) return false;
      options.stepTimesFile = value;
    } else if (name == "--scale") {
      if (!takeScale(options.scale)) return false;
    } else if (name == "--hold") {
      if (!takeValue()) return false;
      KeyHold hold{};
      if (!parseKeyHold(value, hold)) {
        error = "--hold needs KEY@FROM or KEY@FROM-TO (ticks), not \"" + value + "\"";
        return false;
      }
      options.holds.push_back(hold);
    } else if (name == "--headless") {
      if (!noValue()) return false;
      options.headless = true;
    } else if (name == "--virtual-clock") {
      if (!noValue()) return false;
      options.virtualClock = true;
    } else if (name == "--fullscreen") {
      if (!noValue()) return false;
      options.fullscreen = true;
    } else if (name == "--help-all") {
      options.helpAll = true;
    } else {
      error = "unknown option " + name + " (see --help-all)";
      return false;
    }
  }
  args.swap(kept);
  return true;
}

std::string modernHelpText() {
  return "Usage: vrk [options]\n"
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
         "Options of this port (two dashes):\n"
         "  --data DIR         change to DIR before reading any file\n"
         "  --headless         no window and no audio device; implies --virtual-clock\n"
         "  --virtual-clock    one tick per retrace wait, as fast as possible, reproducible\n"
         "  --scale N          window size as a multiple of 320x240 (default 3)\n"
         "  --fullscreen       start in fullscreen (Alt+Enter or F11 toggles)\n"
         "  --hold KEY@FROM[-TO]  hold KEY from tick FROM (to tick TO) since start-up;\n"
         "                     KEY: escape, backspace, enter, space, tab, up, down, left,\n"
         "                     right, a letter, a digit, or a scan code of two digits or more\n"
         "  --capture FILE     record the show with its music into FILE.mkv (lossless:\n"
         "                     FFV1 RGB, FLAC), FILE.mp4 (H.264, AAC) or FILE.webm (VP9,\n"
         "                     Opus), one picture per tick at 70 frames per second;\n"
         "                     implies --headless\n"
         "  --capture DIR      write every presented frame as DIR/<tick>.png\n"
         "  --capture-scale N  video pictures N times larger, crisp pixels (default 1)\n"
         "  --list-parts       print the parts in order with the tick each starts at\n"
         "  --part NAME        start at this part (its name or number, see --list-parts);\n"
         "                     the parts before it run unseen and unheard\n"
         "  --vsync            the window waits for the screen's refresh on each frame\n"
         "  --frame-hashes FILE  write \"tick hash\" of every presented frame to FILE\n"
         "  --step-times FILE  write the ticks, frames and processor seconds of every show step to FILE\n"
         "  --help-all         this text\n"
         "\n"
         "Keys in the window: F11 or Alt+Enter fullscreen, F12 saves the frame shown as\n"
         "vrk-<tick>.png in the data folder, Pause stops and restarts the show and its music.\n";
}

void installFatalCleanup() { setFatalCleanup(cleanUpBeforeReport); }

void installSoundSetupScreen() { setSoundSetupScreen(runSoundSetupScreen); }

void startProgram(int argc, const char* const* argv) {
  parseCommandLine(argc, argv);
  readInitScript(iniFileName);
  prepareModule("vemo-1.xm");
  engineInit();
  loadDebugFont();
}

bool sectorModeSelected(int argc, const char* const* argv) {
  return argc > 1 && (std::strcmp(argv[1], "-sector") == 0 || std::strcmp(argv[1], "-s") == 0);
}

void runSectorMode() {
  sectorMode();
  closeSound();
}

int runProgram(int argc, const char* const* argv, const ShowStart& start, const std::string& stepTimesFile) {
  try {
    startProgram(argc, argv);
    if (sectorModeSelected(argc, argv)) {
      runSectorMode();
    } else if (stepTimesFile.empty()) {
      runShow(start);
    } else {
      std::vector<StepTime> times;
      ShowStart timed = start;
      timed.stepTimes = &times;
      runShow(timed);
      writeStepTimes(stepTimesFile, times);
    }
    keyboardRestore();
    fpuRestore();
    switchToTextMode();
    std::printf("VRK Engine - ");
    std::printf("The BRISAN Vere Devudov\n");
    freeDebugFont();
    std::printf("Version 0.6\n");
    std::fflush(stdout);
    return 0;
  } catch (const FatalError& error) {
    return reportFatal(error);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace vrk
