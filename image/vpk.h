// Reading packed pictures (".vpk"): a gzip stream (or the same bytes uncompressed) holding
// a 32-byte header, the 768-byte palette of the 8-bit variant, then the pixels. The file
// carries no size the reader uses: the caller asks for a picture of a given byte count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrk {

// Loads size bytes of RGB555 pixels (little-endian words, row after row) into a new
// buffer from malloc, stored in *picture; the caller owns it and frees it with free().
// Content beyond size is ignored; where the file holds fewer pixel bytes than size, the
// rest of the picture is zero (black). When pixelBytesRead is given it receives the
// number of pixel bytes the file actually held (at most size).
void vrk_loadPackedRaw_15bpp(uint16_t** picture, std::string_view fileName, size_t size,
                             size_t* pixelBytesRead = nullptr);

// Loads an 8-bit picture: a new 768-byte palette (red, green, blue per entry) in *palette
// and size index bytes in *picture, both from malloc and owned by the caller. Short files
// leave the missing palette entries and pixels zero, as above.
void vrk_loadPackedRaw_8bpp(uint8_t** palette, uint8_t** picture, std::string_view fileName, size_t size,
                            size_t* pixelBytesRead = nullptr);

}  // namespace vrk
