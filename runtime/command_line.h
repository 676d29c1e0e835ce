// The command line of the show, the help text and the initialisation script.
#pragma once

namespace vrk {

// Thrown to end the process with a status without a fatal report (the help text).
struct ProgramExit {
  int status;  // process exit status
};

// Sets the settings to their defaults, then applies every element of argv (element 0
// included) in order. "-ini" copies the next element into iniFileName and that element
// is then examined as an option too; "-ini" as the last element keeps the current name.
void parseCommandLine(int argc, const char* const* argv);

// Prints the help text on standard output and ends the process with status -1 (255)
// by throwing ProgramExit.
[[noreturn]] void printHelp();

// Reads TEXTURE_SCRIPT, MIDAS_MODE (only while soundMode is unset) and XM_NAME from the
// initialisation script, then SCENE_NAME and SECTOR_TRACK from the texture script.
void readInitScript(const char* fileName);

}  // namespace vrk
