// The precalculated tracks of the generated scenes, made by the program's own sector mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::data {

// Runs the sector mode on the scene whose texture script is textureScriptDos (a DOS name
// relative to root), as "vrk -sector" would with an initialisation script naming that
// script, and returns the "PRECA.TRK" it wrote (which is removed from root again). The
// run happens in a child process of this one, so the engine's global state here is left
// alone and the engine's console output is discarded. Throws std::runtime_error with the
// engine's report when the run fails.
// On Windows the child is this program started with kSectorRunOption and root (its main
// hands them to runSectorRun); elsewhere a fork of this process.
std::vector<uint8_t> makeSectorTrack(const std::string& root, const std::string& textureScriptDos);

constexpr char kSectorRunOption[] = "--sector-run";

// The child's side of a sector run in root (whose initialisation script makeSectorTrack
// wrote): runs it, prints a failure's report on stderr and returns the exit status.
int runSectorRun(const std::string& root);

}  // namespace vrk::data
