// Timed screen fades.
#include "video/fades.h"

namespace vrk {

uint8_t* noiseBytes = nullptr;
uint16_t* noisePixels = nullptr;
uint16_t* noiseTarget = nullptr;

// FIXME: fade channels are not built yet; the tick has nothing to count down.
void stepFades() {}

}  // namespace vrk
