// Grey noise overlay: sparse random specks, smeared along the rows, added to the screen.
#pragma once

#include <cstdint>

namespace vrk {

// Builds a new noise picture in noisePixels (about one row in rowOdds gets specks, about
// one pixel in speckOdds of such a row) and adds it to noiseTarget with saturation.
// Draws from the shared rand. Odds below 1 count as 1. The noise buffers (video/fades.h)
// must exist, sized screenWidth x screenHeight.
void addNoise(int rowOdds, int speckOdds);

// The smear of addNoise: pixel i is the grey (sum of specks i - 4 .. i + 3) >> 6, taken
// along the buffer as one run; specks outside it count as 0.
void smearNoise(const uint8_t* specks, uint16_t* pixels, int count);

}  // namespace vrk
