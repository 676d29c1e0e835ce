// Program start-up, the show and shutdown.
#include "program/program.h"

#include "program/sound_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "core/dosfile.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/timer.h"
#include "platform/host_time.h"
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

void switchToTextMode() { platformDisplay().textMode(); }

void cleanUpBeforeReport(const FatalError& error) {
  if (error.kind == FatalKind::General) {
    if (musicStatusRead) kitClose();  // the result is ignored
    fpuRestore();
  }
  switchToTextMode();
}

// After a fatal report: when the last file the show tried to open could not be opened,
// one line on the error stream names it in full and says what to do.
void explainMissingFile() {
  const OpenFailure& failure = lastOpenFailure();
  if (failure.path.empty()) return;
  std::fprintf(stderr,
               "vrk: looked for %s (%s): make a data set with vrkdata DIR, or name one with --data DIR\n",
               failure.path.c_str(), failure.reason.c_str());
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

// Last resort for an allocation failure outside the show's run (start-up of this port, the
// end of a capture, another thread): the same report, then the process ends; a thread the
// system refuses gets its one line and the same status.
std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void onTerminate() {
  try {
    if (std::current_exception()) std::rethrow_exception(std::current_exception());
  } catch (const std::bad_alloc&) {
    std::_Exit(reportAllocationFailure());
  } catch (const std::system_error& failure) {
    // A thread or a lock the system refused (memory or process limits).
    std::fprintf(stderr, "vrk: %s\n", failure.what());
    std::_Exit(kFatalExitStatus);
  } catch (...) {
  }
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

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
    explainMissingFile();
  } catch (const std::bad_alloc&) {
    // Memory that ran out where no buffer name is known (a container of this port, a library).
    status = reportAllocationFailure();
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
