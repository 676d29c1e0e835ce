// Reading 256-colour PCX pictures (run-length encoded rows, palette in the last 768 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrk {

struct PcxSize {
  int width;   // pixels
  int height;  // rows
};

// Decodes fileName into *surface (width x height palette indices, rows without gaps) and
// its palette into *palette (768 bytes: red, green, blue per entry). A slot holding null
// gets a new buffer from malloc that the caller owns; a slot holding a buffer is written
// into, and the caller guarantees that it is large enough. Returns the picture's size.
// Encoded rows are taken to hold exactly width pixels (the header's bytes-per-line is not
// used), so a picture whose rows carry a padding byte decodes shifted by one pixel a row.
// When the caller's surface has a known size, give it as surfaceCapacity (bytes): a larger
// picture then stops with a fatal error instead of writing past the buffer.
PcxSize vrk_loadPCX(std::string_view fileName, uint8_t** surface, uint8_t** palette, size_t surfaceCapacity = 0);

}  // namespace vrk
