// The out-of-line span loops and the plain references: fetch, look up, store, step.
#include "raster/span.h"

#include "raster/raster_math.h"
#include "video/pixel_kernels.h"

namespace vrk {

// One row of texture indices: the perspective fog type fills it block by block, then
// spanFogStepped reads it.
uint8_t indexLine[kLineSize];

void spanFill(uint16_t* destination, int32_t count, uint16_t colour) {
  for (int32_t i = 0; i < count; ++i) destination[i] = colour;
}

void spanIndexFog(uint16_t* destination, int32_t count, IndexWalk walk, const uint16_t* fogTable, int32_t start,
                  int32_t step) {
  // The fog table has 256 columns per index: with start 0x1280 and step 0x40 the first two pixels
  // read column 0x12, the third 0x13.
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = fogTable[(walk.next() << 8) | ((level >> 8) & 255)];
    // Stepping in uint32_t wraps instead of overflowing, and the mask keeps the column within 0 to
    // 255.
    level += static_cast<uint32_t>(step);
  }
}

// Same lookup as spanIndexFog, with the indices taken from a buffer such as indexLine instead of a
// walk.
void spanFogStepped(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                    int32_t start, int32_t step) {
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = fogTable[(index[i] << 8) | ((level >> 8) & 255)];
    level += static_cast<uint32_t>(step);
  }
}

void spanTexturePlain(uint16_t* destination, int32_t count, TexelWalk walk) {
  for (int32_t i = 0; i < count; ++i) destination[i] = walk.next();
}

void spanTextureAddPlain(uint16_t* destination, int32_t count, TexelWalk walk) {
  for (int32_t i = 0; i < count; ++i) destination[i] = addPixel(destination[i], walk.next());
}

void spanTextureAddEnvPlain(uint16_t* destination, int32_t count, TexelWalk texture, TexelWalk environment) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t texel = texture.next();
    // Both walks step once per pixel; the pixel's old value is overwritten, not added to.
    destination[i] = addPixel(texel, environment.next());
  }
}

void spanIndexPlain(uint8_t* destination, int32_t count, IndexWalk walk) {
  for (int32_t i = 0; i < count; ++i) destination[i] = walk.next();
}

// With spanIndexPlain and spanFogPlain, gives spanIndexFog's result in three passes when every
// index fits a byte.
void spanLevelPlain(uint8_t* destination, int32_t count, int32_t start, int32_t step) {
  uint32_t level = static_cast<uint32_t>(start);
  for (int32_t i = 0; i < count; ++i) {
    destination[i] = static_cast<uint8_t>((level >> 8) & 255);
    level += static_cast<uint32_t>(step);
  }
}

void spanFogPlain(uint16_t* destination, int32_t count, const uint16_t* fogTable, const uint8_t* index,
                  const uint8_t* level) {
  for (int32_t i = 0; i < count; ++i) destination[i] = fogTable[(index[i] << 8) | level[i]];
}

}  // namespace vrk
