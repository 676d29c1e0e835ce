// A 16-bit frame (RGB555 or RGB565) widened to 32-bit XRGB8888, the format window renderers
// take without converting again: one pass from the frame into the texture's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrk {

// Widens `count` pixels of `source` (15: RGB555, 16: RGB565, as `bpp` says) into `target`
// as 0xFFRRGGBB. A channel of n bits becomes v x 255 / (2^n - 1) rounded down, as SDL
// widens it (so the window shows the colours it showed when SDL converted the frame).
void expandFrame(const uint16_t* source, uint32_t* target, size_t count, int bpp);
// The same, a pixel at a time: the reference the fast one is tested against.
void expandFramePlain(const uint16_t* source, uint32_t* target, size_t count, int bpp);

}  // namespace vrk
