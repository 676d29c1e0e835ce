// The twirl of a frame N times 320x240 (the remaster mode's fan scene): the same swirl as
// twirl15 at 320x240, its turn taken at the 320x240 distance from the centre, its samples
// at the large frame's own distances.
#pragma once

#include <cstdint>

namespace vrk {

// Builds the tables for a width x height frame drawn at scale (width and height already
// scaled). The bend table of InitializeTwirl must exist.
void buildScaledTwirl(int width, int height, int scale);
// Pixels of the frame the tables were built for (0: none).
int scaledTwirlPixels();
// twirl15 over the whole frame of the tables; at scale 1 the same pixels as twirl15.
void twirlScaled(uint16_t* out, const uint16_t* source, int phase);
// Frees the tables.
void resetScaledTwirl();

}  // namespace vrk
