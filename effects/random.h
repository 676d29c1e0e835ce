// The one pseudo-random generator of the show: jitter, noise and particle placement all
// draw from it, so a run is repeatable given the same sequence of calls.
#pragma once

#include <cstdint>

namespace vrk {

extern uint32_t randState;  // generator state; 1 at start, never reseeded by the show

// state = state * 1103515245 + 12345 (wrapping); returns bits 16 to 30 (0 to 32767).
int rand();

// Restores the start state (tests).
void resetRand();

}  // namespace vrk
