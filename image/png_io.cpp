// PNG reading through libpng, and the conversions between RGB555 and 8-bit RGB.
#include "image/png_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace vrk {
namespace {

// 256 palette entries of three bytes each.
constexpr size_t kPaletteBytes = 768;
constexpr int kMaxSide = 1 << 16;  // larger pictures are refused

// Carries libpng's error text out of the longjmp to readPng. An empty message makes readPng fall
// back to a generic reason.
struct ReadState {
  char message[256] = "";
};

// libpng error handlers must not return. The message is copied first, then control jumps back to
// the setjmp in decodePng.
void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The libpng part, kept free of objects with destructors because an error unwinds it
// with longjmp. rows receives one pointer per row into pixels (rowBytes each).
bool decodePng(std::FILE* file, ReadState& state, png_uint_32& width, png_uint_32& height, int& colorType,
               std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows, std::vector<uint8_t>& palette,
               int& paletteEntries) {
  // The state is passed as the error pointer, which is how onPngError finds the buffer for its
  // message.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Every libpng error raised after this point lands here. Both structs are freed before returning
  // false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int bitDepth = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  // This check runs before any pixel memory is sized from the header. The message it writes is the
  // reason readPng reports.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    std::snprintf(state.message, sizeof state.message, "picture size %ux%u not supported", width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) && entries) {
      // The palette vector holds 768 bytes, so at most 256 entries are copied. Entries past the
      // file's palette stay zero.
      paletteEntries = count > 256 ? 256 : count;
      for (int i = 0; i < paletteEntries; ++i) {
        palette[i * 3] = entries[i].red;
        palette[i * 3 + 1] = entries[i].green;
        palette[i * 3 + 2] = entries[i].blue;
      }
    }
    // Indices of 1, 2 or 4 bits are widened to one byte per pixel, so a row is exactly width
    // bytes.
    png_set_packing(png);  // one index per byte
  } else {
    // Together these transforms turn grey, low-bit, 16-bit and alpha pictures into 8-bit RGB rows
    // of 3 bytes a pixel. readPng's count * 3 copy depends on that.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  // The row size is read after the transforms have been applied, so it matches the bytes libpng
  // will actually write.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool readPng(const std::string& path, PngPicture& picture, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  uint8_t signature[8] = {};
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::fclose(file);
    error = path + " is not a PNG file";
    return false;
  }
  // The signature bytes were consumed above. Rewinding lets libpng read the file from its start.
  std::rewind(file);
  ReadState state;
  png_uint_32 width = 0, height = 0;
  int colorType = 0;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> palette(kPaletteBytes, 0);
  int paletteEntries = 0;
  const bool ok = decodePng(file, state, width, height, colorType, pixels, rows, palette, paletteEntries);
  std::fclose(file);
  if (!ok) {
    error = path + ": " + (state.message[0] ? state.message : "cannot decode PNG");
    return false;
  }
  const size_t count = static_cast<size_t>(width) * height;
  picture = PngPicture{};
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    picture.indexed = true;
    picture.indices.assign(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(count));
    picture.palette = palette;
    picture.paletteEntries = paletteEntries;
    picture.rgb.resize(count * 3);
    // An index past the file's palette reads the zero-filled tail, so that pixel becomes black.
    for (size_t i = 0; i < count; ++i) std::memcpy(&picture.rgb[i * 3], &palette[picture.indices[i] * 3], 3);
  } else {
    picture.rgb.assign(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(count * 3));
  }
  return true;
}

std::vector<uint8_t> rgb555ToRgb(const uint16_t* pixels, size_t count) {
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const int channels[3] = {(pixels[i] >> 10) & 31, (pixels[i] >> 5) & 31, pixels[i] & 31};
    // Each channel c becomes (c << 3) | (c >> 2). For example, 31 gives 248 | 7 = 255, and 16
    // gives 128 | 4 = 132.
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>(channels[c] << 3 | channels[c] >> 2);
  }
  return rgb;
}

std::vector<uint16_t> rgbToRgb555(const uint8_t* rgb, size_t count) {
  std::vector<uint16_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    // Each channel keeps its top five bits. For example, 255 gives 31 and 7 gives 0.
    pixels[i] = static_cast<uint16_t>((rgb[i * 3] >> 3) << 10 | (rgb[i * 3 + 1] >> 3) << 5 | (rgb[i * 3 + 2] >> 3));
  }
  return pixels;
}

}  // namespace vrk
