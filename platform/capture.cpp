// Frame capture: one PNG per presented frame, written fast (a capture writes thousands).
#include <vector>

#include "core/bytes.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace vrk {
namespace {

// 5- or 6-bit channel to 8 bits, filling the low bits with the high ones.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The frame's little-endian RGB555 or RGB565 words as 8-bit RGB.
std::vector<uint8_t> frameToRgb(const uint8_t* pixels, int width, int height, int bpp) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const unsigned p = readLe16(pixels + i * 2);
    uint8_t* out = &rgb[i * 3];
    if (bpp == 16) {
      out[0] = expand5((p >> 11) & 31);
      out[1] = expand6((p >> 5) & 63);
      out[2] = expand5(p & 31);
    } else {
      out[0] = expand5((p >> 10) & 31);
      out[1] = expand5((p >> 5) & 31);
      out[2] = expand5(p & 31);
    }
  }
  return rgb;
}

}  // namespace

bool writeFramePng(const std::string& path, const uint8_t* pixels, int width, int height, int bpp,
                   std::string& error) {
  const std::vector<uint8_t> rgb = frameToRgb(pixels, width, height, bpp);
  return writePngRgb(path, width, height, rgb.data(), error, PngCompression::Fast);
}

}  // namespace vrk
