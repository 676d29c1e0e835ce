// The cquche scene: a head drawn over the layered displacement-map background, darkened
// and flickering, with a jittered ghost copy on music beats and a design picture added
// twice on top.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr int kKeyQ = 0x10;  // scan code of Q: holds the wireframe debug pass

extern Scene cqucheScene;        // the part's scene record
extern uint16_t* cqucheSource;   // "bizarmap", RGB555 256 x 256: the background's source picture
extern uint16_t* cqucheDesign;   // "design", RGB555 320 x 200
extern uint32_t* tete_table1;    // head map 1, 512 x 512 packed positions
extern uint32_t* tete_table2;    // head map 2
extern uint32_t* tete_table3;    // head map 3, from music position 3
extern int32_t cquchePhase2;     // 1 once music position 3 was seen: background uses map 3
extern int32_t cqucheLayerPhase; // this part's oscillator phase, ticks

void cqucheTick();

// True for the rows that get a ghost pass: multiples of 3 or of 5.
bool cqucheGhostRow(uint32_t row);

// The second drawing of the sorted faces with the projection centre shifted by a random
// amount; the centre comes back as it was (as whole pixels).
void cqucheGhostPass();
// The wireframe pass of the Q key: every mesh of the frame projected with a fixed scale.
void cqucheDebugPass();

// Frees what the part holds and restores every start value (tests).
void resetCqucheScene();

}  // namespace vrk
