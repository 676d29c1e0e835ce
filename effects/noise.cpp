// Grey noise overlay.
#include "effects/noise.h"

#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "effects/random.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

constexpr int kSmearBehind = 4;   // bytes before the pixel in the smear window
constexpr int kSmearAhead = 3;    // bytes after it
constexpr int kSmearShift = 6;    // sum of 8 specks of up to 254 down to 0..31
constexpr int kSpeckBase = 128;

void scatterSpecks(uint8_t* specks, int width, int height, int rowOdds, int speckOdds) {
  for (int y = 0; y < height; ++y) {
    if (rand() % rowOdds != 0) continue;
    uint8_t* row = specks + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (rand() % speckOdds == 0) row[x] = static_cast<uint8_t>((rand() % 255) / 2 + kSpeckBase);
    }
  }
}

}  // namespace

void smearNoise(const uint8_t* specks, uint16_t* pixels, int count) {
  int sum = 0;
  for (int i = 0; i < kSmearAhead && i < count; ++i) sum += specks[i];
  for (int i = 0; i < count; ++i) {
    if (i + kSmearAhead < count) sum += specks[i + kSmearAhead];
    if (i - kSmearBehind - 1 >= 0) sum -= specks[i - kSmearBehind - 1];
    const int g = sum >> kSmearShift;
    pixels[i] = static_cast<uint16_t>(g + (g << 5) + (g << 10));
  }
}

void addNoise(int rowOdds, int speckOdds) {
  if (!noiseBytes || !noisePixels || !noiseTarget) fatalError("addNoise - noise buffers not allocated\n");
  if (rowOdds < 1) rowOdds = 1;
  if (speckOdds < 1) speckOdds = 1;
  const int count = screenWidth * screenHeight;
  // Unseen, only the random numbers are drawn (the specks fall on stale ones, unused).
  if (!drawingSkipped) std::memset(noiseBytes, 0, static_cast<size_t>(count));
  scatterSpecks(noiseBytes, screenWidth, screenHeight, rowOdds, speckOdds);
  if (drawingSkipped) return;
  smearNoise(noiseBytes, noisePixels, count);
  additiveSpan(noiseTarget, noisePixels, count);
}

}  // namespace vrk
