// The options of this port (two dashes), read through one table that also writes the
// --help text; the folders and the small settings file the program keeps for its user.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/video_formats.h"

namespace vrk {

// Options of this port, all with two dashes so they never collide with the show's own.
struct ModernOptions {
  std::string dataDir;           // --data DIR: change to DIR before anything is read
  bool headless = false;         // --headless: no window, no audio device
  bool virtualClock = false;     // --virtual-clock (default with --headless)
  int scale = 3;                 // --scale N: window scale factor
  bool scaleGiven = false;       // --scale was given (it then outranks the settings file)
  bool fullscreen = false;       // --fullscreen
  bool fullscreenGiven = false;  // --fullscreen was given
  std::vector<KeyHold> holds;    // --hold KEY@FROM[-TO], repeatable
  std::string capture;           // --capture DIR, or FILE with an extension of the capture table
  int remaster = 1;              // --remaster N: the 3D parts drawn at N times 320x240 (1: the exact show)
  int captureScale = 1;          // --capture-scale N: video pictures N times larger
  bool smooth = false;           // --smooth: the 3D drawn at the presentation times of a rate of its own
  int smoothRate = 0;            // --smooth-rate N: presentations per second (0: not given)
  std::string captureCodec;      // --capture-codec NAME: another video encoder of the format
  std::string frameHashFile;     // --frame-hashes FILE
  std::string stepTimesFile;     // --step-times FILE
  bool listParts = false;        // --list-parts
  std::string part;              // --part NAME or NUMBER: start the show at that part
  bool vsync = true;             // the window waits for the screen's refresh (--no-vsync: not)
  int frameCostMs = 0;           // --frame-cost MS: every frame presented takes MS ms longer
  std::string shots;             // --shots DIR: where F12 saves the frame shown
  bool quiet = false;            // --quiet: the loaders' progress lines stay off the console
  bool help = false;             // --help or --help-all
  bool version = false;          // --version
};

// Removes the two-dash options (and their values) from args, keeping the other elements
// in order, so that the show's parser and the sector-mode check see the positions they
// expect. Accepts "--opt VALUE" and "--opt=VALUE". False with a reason on a bad option.
bool extractModernOptions(std::vector<std::string>& args, ModernOptions& options, std::string& error);

// The text of --help: the show's options, this port's (from the option table) and the keys.
std::string modernHelpText();
// The capture file formats for a help text, from the one table the capture reads: per
// extension a line with what the file holds, then one with its video codecs (the default
// first), each line starting with indent.
std::string captureFormatsHelp(const std::string& indent, VideoFormatTable table = videoFormats());

// Where F12 saves pictures: --shots DIR, else the user's pictures folder ($XDG_PICTURES_DIR
// from the environment or user-dirs.dirs, else ~/Pictures) with "vrk" added. Never the data
// folder, which the play script deletes and makes again. Only absolute folders count: a
// relative value in the environment or the file is ignored; without $HOME the home comes
// from the password database. Empty when no home is known.
std::string screenshotFolder(const ModernOptions& options);

// The window as the user left it: $XDG_CONFIG_HOME/vrk/settings (else ~/.config/vrk/settings),
// lines "scale N" and "fullscreen 0|1". Empty path when no home is known.
struct WindowSettings {
  int scale = 3;
  bool fullscreen = false;
};
std::string windowSettingsPath();
// Reads the file into settings, keeping the values it does not give; false without a file.
// Only a regular file is read: anything else (a FIFO, a device, a folder) is named in one
// line on the error stream and ignored.
bool readWindowSettings(const std::string& path, WindowSettings& settings);
// Writes the file (and its folder); false with "cannot write PATH: reason" on failure.
bool writeWindowSettings(const std::string& path, const WindowSettings& settings, std::string& error);
// The settings file's scale and fullscreen where the command line gives none.
void applyWindowSettings(ModernOptions& options);
// Writes the window's state at the end of a run when the user changed it during the run.
void keepWindowSettings(const Display& display, const ModernOptions& options);

}  // namespace vrk
