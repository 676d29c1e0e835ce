// Frame capture: one PNG per presented frame.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace vrk {
namespace {

// 5- or 6-bit channel to 8 bits, filling the low bits with the high ones.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

}  // namespace

bool writeFramePng(const std::string& path, const uint8_t* pixels, int width, int height, int bpp) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = pixels + static_cast<size_t>(y) * width * 2;
    for (int x = 0; x < width; ++x) {
      const unsigned p = line[x * 2] | (line[x * 2 + 1] << 8);
      uint8_t* out = &row[static_cast<size_t>(x) * 3];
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
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace vrk
