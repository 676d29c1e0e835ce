// The sector mode ("sectorisation"): plays every frame of the scene named by the settings
// in a 160 x 100 window, finds which scene objects cover pixels in each frame and writes
// the result as a precalculated track, "PRECA.TRK", in the current directory.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr char kSectorTrackName[] = "PRECA.TRK";  // file written by the sector mode
constexpr int kSectorWindowWidth = 160;            // pixels of the window read back
constexpr int kSectorWindowHeight = 100;           // lines of the window read back
constexpr uint16_t kSectorBackground = 0xFFFF;     // clear colour: no object has this index

extern Scene sectorScene;             // scene record of the sector run
extern int32_t** sectorPrecaBuffer;   // nbrobj rows of nbrframe flags (1 visible) of the sector run

// The whole sector run: loads the scene named by sceneFileName (with textureScriptName),
// plays its frames until they are all done or Escape is down, writes "PRECA.TRK" and
// releases the scene. Every failure is fatal; on a failure the scene and the table are
// released before the report is raised.
void sectorMode();

// The identity pass over the current draw list of scene: every face drawn again, far to
// near, in a flat colour that is its object's index; faces of the transparent render
// types mark their object visible in currentFrame without being drawn.
void drawIdentityPass(Scene& scene, int32_t** flags);

// Sets the flag of every object whose index appears in the read-back window in currentFrame.
void readBackWindow(const Scene& scene, int32_t** flags);

// Frees the sector table and restores the start values (the scene record is zeroed, not
// released).
void resetSectorState();

}  // namespace vrk
