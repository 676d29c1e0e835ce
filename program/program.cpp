// Program start-up, the show and shutdown.
#include "program/program.h"

#include "program/sound_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/dosfile.h"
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

// One tab-separated line per step, "number kind ticks frames seconds label", then the
// whole run from start-up as "total - ticks frames seconds whole show".
void writeStepTimes(const std::string& path, const std::vector<StepTime>& times) {
  std::FILE* file = std::fopen(path.c_str(), "w");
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
    const int status = reportFatal(error);
    explainMissingFile();
    return status;
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace vrk
