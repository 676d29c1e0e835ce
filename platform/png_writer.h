// PNG writing through libpng: the one writer of the program (frame capture), its tools and
// its tests. Pictures are 8-bit RGB or 8-bit palette, without interlacing.
#pragma once

#include <cstdint>
#include <string>

namespace vrk {

enum class PngCompression {
  Small,  // libpng's adaptive filters and zlib's default strategy
  Fast,   // the Sub filter and run-length matches: about 6 times faster, 10 % larger
};

// Writes an 8-bit RGB picture (width x height x 3 bytes, rows top first). On failure
// returns false with a reason that starts with the path; no partial file is left.
bool writePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error,
                 PngCompression compression = PngCompression::Small);
// Writes an 8-bit palette picture: width x height indices and a 256-entry palette (768
// bytes of red, green, blue). Failure as for writePngRgb.
bool writePngIndexed(const std::string& path, int width, int height, const uint8_t* indices, const uint8_t* palette,
                     std::string& error);

}  // namespace vrk
