// The cquche scene: a head drawn over the layered displacement-map background, darkened
// and flickering, with a jittered ghost copy on music beats and a design picture added
// twice on top.
#pragma once

#include <cstdint>

#include "effects/displacement.h"
#include "engine/scene.h"

namespace vrk {

// State of the cquche scene part.
struct CqucheSceneState {
  Scene cqucheScene;                 // the part's scene record
  uint16_t* cqucheSource = nullptr;  // "bizarmap", RGB555 256 x 256: the background's source picture
  uint16_t* cqucheDesign = nullptr;  // "design", RGB555 320 x 200
  DisplacementEntry* tete_table1 = nullptr;  // head map 1, 512 x 512 packed positions, prepared
  DisplacementEntry* tete_table2 = nullptr;  // head map 2
  DisplacementEntry* tete_table3 = nullptr;  // head map 3, from music position 3
  int32_t cquchePhase2 = 0;          // 1 once music position 3 was seen: background uses map 3
  int32_t cqucheLayerPhase = 0;      // this part's oscillator phase, ticks
};
extern CqucheSceneState cquchePart;  // the one instance

void cqucheTick();

// True for the rows that get a ghost pass: multiples of 3 or of 5.
bool cqucheGhostRow(uint32_t row);

// The second drawing of the sorted faces with the projection centre shifted by a random
// amount; the centre comes back as it was (as whole pixels).
void cqucheGhostPass();
// The wireframe pass of the Q key: every mesh of the frame projected with a fixed scale.
void cqucheDebugPass();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadCqucheScene();
void runCqucheScene();
void freeCqucheScene();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetCqucheScene();

}  // namespace vrk
