// The program: its own options (two dashes), then start-up, the show or the sector mode,
// and shutdown with the exit banner.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "program/options.h"
#include "program/show.h"

namespace vrk {

// Start-up as the show's command line gives it: the command line, the initialisation
// script, the first music module (which starts the sound system), the engine and the
// debug font. Fatal errors are thrown.
void startProgram(int argc, const char* const* argv);

// Whether the command line selects the sector mode ("-sector" or "-s" first).
bool sectorModeSelected(int argc, const char* const* argv);

// The sector mode after startProgram, then the sound system closed.
void runSectorMode();

// Start-up, the show (or the sector mode) and shutdown, as the show's command line
// gives; prints the fatal report and returns 255 when the run ends in a fatal error (an
// allocation failure anywhere included). A run stopped by a signal or a write failure
// (RunStopped) stops the music, prints its line and returns its status (130, 143, 129;
// 255), leaving the capture to finishCapture. With a stepTimesFile, the show writes there
// what each step cost (see writeStepTimes), the step cut short and the total included;
// a step-times file that cannot be written is refused (255) before anything runs.
int runProgram(int argc, const char* const* argv, const ShowStart& start = {},
               const std::string& stepTimesFile = std::string());

// Installs the clean-up run before a fatal report.
void installFatalCleanup();
// An allocation failure that escapes the show's run (std::bad_alloc reaching
// std::terminate) prints the general "malloc failure" report and ends with 255.
void installAllocationFailureReport();
// Installs the sound set-up screen the sound kit shows when it is configured.
void installSoundSetupScreen();

}  // namespace vrk
