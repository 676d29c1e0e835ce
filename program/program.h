// The program: its own options (two dashes), then start-up, the show or the sector mode,
// and shutdown with the exit banner.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "program/show.h"

namespace vrk {

// Options of this port, all with two dashes so they never collide with the show's own.
struct ModernOptions {
  std::string dataDir;           // --data DIR: change to DIR before anything is read
  bool headless = false;         // --headless: no window, no audio device
  bool virtualClock = false;     // --virtual-clock (default with --headless)
  int scale = 3;                 // --scale N: window scale factor
  bool fullscreen = false;       // --fullscreen
  std::vector<KeyHold> holds;    // --hold KEY@FROM[-TO], repeatable
  std::string capture;           // --capture DIR or FILE.mkv, .mp4, .webm
  int captureScale = 1;          // --capture-scale N: video pictures N times larger
  std::string captureCodec;      // --capture-codec NAME: another video encoder of the format
  std::string frameHashFile;     // --frame-hashes FILE
  std::string stepTimesFile;     // --step-times FILE
  bool listParts = false;        // --list-parts
  std::string part;              // --part NAME or NUMBER: start the show at that part
  bool vsync = false;            // --vsync: the window waits for the screen's refresh
  bool helpAll = false;          // --help-all
};

// Removes the two-dash options (and their values) from args, keeping the other elements
// in order, so that the show's parser and the sector-mode check see the positions they
// expect. Accepts "--opt VALUE" and "--opt=VALUE". False with a reason on a bad option.
bool extractModernOptions(std::vector<std::string>& args, ModernOptions& options, std::string& error);

// The text of --help-all.
std::string modernHelpText();
// The capture file formats for a help text, from the one table the capture reads: per
// extension a line with what the file holds, then one with its video codecs (the default
// first), each line starting with indent.
std::string captureFormatsHelp(const std::string& indent);

// Start-up as the show's command line gives it: the command line, the initialisation
// script, the first music module (which starts the sound system), the engine and the
// debug font. Fatal errors are thrown.
void startProgram(int argc, const char* const* argv);

// Whether the command line selects the sector mode ("-sector" or "-s" first).
bool sectorModeSelected(int argc, const char* const* argv);

// The sector mode after startProgram, then the sound system closed.
void runSectorMode();

// Start-up, the show (or the sector mode) and shutdown, as the show's command line
// gives; prints the fatal report and returns 255 when the run ends in a fatal error.
// With a stepTimesFile, the show writes there what each step cost (see writeStepTimes).
int runProgram(int argc, const char* const* argv, const ShowStart& start = {},
               const std::string& stepTimesFile = std::string());

// Installs the clean-up run before a fatal report.
void installFatalCleanup();
// Installs the sound set-up screen the sound kit shows when it is configured.
void installSoundSetupScreen();

}  // namespace vrk
