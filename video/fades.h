// Timed screen fades to and from black and white, stepped by the tick and applied to
// the finished back buffer; also owns the noise effect's work buffers.
#pragma once

#include <cstdint>

namespace vrk {

extern uint8_t* noiseBytes;    // screenWidth x screenHeight bytes: noise specks
extern uint16_t* noisePixels;  // screenWidth x screenHeight RGB555: the smeared noise
extern uint16_t* noiseTarget;  // the back buffer at start-up; noise is added here

// The per-tick countdown of the running fades (called by onTick).
void stepFades();

}  // namespace vrk
