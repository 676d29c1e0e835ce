// The blend kernels: plain loops and their SSE2 versions.
#include "video/pixel_kernels.h"

namespace vrk {

void additiveSpanPlain(uint16_t* destination, const uint16_t* source, int count) {
  for (int i = 0; i < count; ++i) destination[i] = addPixel(destination[i], source[i]);
}

// Takes 16-pixel steps when the lane set chosen is the 256-bit one, then 8-pixel steps, and passes
// what is left to the plain loop. For example, 37 pixels on the 256-bit set give two steps of 16,
// none of 8 and 5 plain pixels.
void additiveSpanFast(uint16_t* destination, const uint16_t* source, int count) {
  withLanes([&]<Lanes kLanes>() {
    int i = 0;
    if constexpr (kLanes == Lanes::k256) {
      for (; i + 16 <= count; i += 16) {
        Lanes16x16 picture, added;
        loadLanes(picture, destination + i);
        loadLanes(added, source + i);
        addPixelLanes(picture, added);
        storeLanes(destination + i, picture);
      }
    }
    // Reached with i already past the 16-pixel steps, so at most one 8-pixel step runs there; on
    // other sets this loop does all the bulk work.
    for (; i + 8 <= count; i += 8) addEightPixels(destination + i, source + i);
    additiveSpanPlain(destination + i, source + i, count - i);
  });
}

}  // namespace vrk
