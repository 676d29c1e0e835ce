// Program start-up, the show, shutdown and the options of this port.
#include "program/program.h"

#include "program/sound_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "core/errors.h"
#include "core/settings.h"
#include "core/timer.h"
#include "platform/line_file.h"
#include "platform/retrace.h"
#include "platform/sound_kit.h"
#include "platform/stop_request.h"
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

// One tab-separated line per step, "number kind ticks frames seconds label": the steps that
// finished, then the one a stop or a failure interrupted, if any; then the whole run from
// start-up as "total - ticks frames seconds whole show". False with the file's failure.
bool writeStepTimes(LineFile& file, const std::vector<StepTime>& finished, const StepTime* interrupted) {
  auto stepLine = [](const StepTime& time) {
    char line[256];
    std::snprintf(line, sizeof line, "%d\t%s\t%lld\t%lld\t%.6f\t%s", time.step->number,
                  stepKindName(time.step->kind), static_cast<long long>(time.ticks),
                  static_cast<long long>(time.frames), time.cpuSeconds, time.step->label);
    return std::string(line);
  };
  for (const StepTime& time : finished) {
    if (!file.writeLine(stepLine(time))) return false;
  }
  if (interrupted && !file.writeLine(stepLine(*interrupted))) return false;
  char total[128];
  std::snprintf(total, sizeof total, "total\t-\t%lld\t%lld\t%.6f\twhole show",
                static_cast<long long>(platformTicks()), static_cast<long long>(platformFramesPresented()),
                processorSeconds());
  return file.writeLine(total) && file.close();
}

// The counters when the show began, so that a step cut short can be measured too.
struct ShowBegin {
  bool begun = false;
  int64_t ticks = 0;
  int64_t frames = 0;
  double seconds = 0.0;
};

// The step running when the show ended before its last step: what the show counted since
// it began less what the finished steps took. False when no step was cut short.
bool interruptedStep(const ShowBegin& begin, const std::vector<StepTime>& finished, StepTime& time) {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  if (!begin.begun || finished.size() >= static_cast<size_t>(count)) return false;
  time = {&steps[finished.size()], platformTicks() - begin.ticks, platformFramesPresented() - begin.frames,
          processorSeconds() - begin.seconds};
  for (const StepTime& step : finished) {
    time.ticks -= step.ticks;
    time.frames -= step.frames;
    time.cpuSeconds -= step.cpuSeconds;
  }
  return true;
}

// A run stopped by a signal or a write failure ends as the show does, without the banner:
// the music stops, the keyboard and the FPU word are restored, the screen returns to text;
// one line on the error stream says why. The caller finishes the logs and the capture.
int windDown(const RunStopped& stop) {
  closeSound();
  keyboardRestore();
  fpuRestore();
  switchToTextMode();
  std::fflush(stdout);
  endCaptureProgress();
  std::fprintf(stderr, "vrk: %s\n", stop.reason.c_str());
  std::fflush(stderr);
  return stop.status;
}

// Memory that ran out where no buffer name is known (a container of this port, a library):
// the general allocation failure report.
FatalError allocationFailure() {
  FatalError error;
  error.kind = FatalKind::General;
  error.message = "malloc failure - out of memory\n";
  return error;
}

// Last resort for an allocation failure outside the show's run (start-up of this port, the
// end of a capture, another thread): the same report, then the process ends.
std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  try {
    if (std::current_exception()) std::rethrow_exception(std::current_exception());
  } catch (const std::bad_alloc&) {
    const std::string text = formatFatalReport(allocationFailure());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::_Exit(kFatalExitStatus);
  } catch (...) {
  }
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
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
  // The step times are written at the end, but a file that cannot be written is told now.
  LineFile stepLog;
  if (!stepTimesFile.empty() && !stepLog.open(stepTimesFile)) {
    std::fprintf(stderr, "vrk: %s\n", stepLog.error().c_str());
    return kFatalExitStatus;
  }
  std::vector<StepTime> times;
  ShowStart timed = start;
  if (stepLog.isOpen()) timed.stepTimes = &times;
  ShowBegin begin;
  int status = 0;
  try {
    startProgram(argc, argv);
    if (sectorModeSelected(argc, argv)) {
      runSectorMode();
    } else {
      begin = {true, platformTicks(), platformFramesPresented(), processorSeconds()};
      runShow(timed);
    }
    keyboardRestore();
    fpuRestore();
    switchToTextMode();
    std::printf("VRK Engine - ");
    std::printf("The BRISAN Vere Devudov\n");
    freeDebugFont();
    std::printf("Version 0.6\n");
    std::fflush(stdout);
  } catch (const FatalError& error) {
    status = reportFatal(error);
  } catch (const std::bad_alloc&) {
    status = reportFatal(allocationFailure());
  } catch (const RunStopped& stop) {
    status = windDown(stop);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  if (stepLog.isOpen()) {
    StepTime cut{};
    const bool wasCut = interruptedStep(begin, times, cut);
    if (!writeStepTimes(stepLog, times, wasCut ? &cut : nullptr)) {
      std::fprintf(stderr, "vrk: %s\n", stepLog.error().c_str());
      if (status == 0) status = kFatalExitStatus;
    }
  }
  return status;
}

void installAllocationFailureReport() { gPreviousTerminate = std::set_terminate(onTerminate); }

}  // namespace vrk
