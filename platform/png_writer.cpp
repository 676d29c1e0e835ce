// PNG writing through libpng's row interface.
#include "platform/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vrk {
namespace {

constexpr int kPaletteEntries = 256;

struct WriteState {
  char message[256] = "";  // libpng's reason for the last error
};

void onPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The libpng part, kept free of objects with destructors because an error unwinds it
// with longjmp. pixels holds height rows of rowBytes each; palette is used with
// PNG_COLOR_TYPE_PALETTE only.
bool encodePng(std::FILE* file, WriteState& state, int width, int height, int colorType, const uint8_t* pixels,
               size_t rowBytes, const uint8_t* palette, PngCompression compression) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  if (compression == PngCompression::Fast) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color entries[kPaletteEntries];
    for (int i = 0; i < kPaletteEntries; ++i) {
      entries[i].red = palette[i * 3];
      entries[i].green = palette[i * 3 + 1];
      entries[i].blue = palette[i * 3 + 2];
    }
    png_set_PLTE(png, info, entries, kPaletteEntries);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePng(const std::string& path, int width, int height, int colorType, const uint8_t* pixels, size_t rowBytes,
              const uint8_t* palette, PngCompression compression, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  WriteState state;
  const bool encoded = encodePng(file, state, width, height, colorType, pixels, rowBytes, palette, compression);
  // A failed write (a full disk, a file-size limit) is the stream's error, whether libpng
  // stopped on it or the last bytes were still buffered.
  bool streamFailed = std::fflush(file) != 0 || std::ferror(file) != 0;
  int reason = streamFailed ? errno : 0;
  if (std::fclose(file) != 0 && !streamFailed) {
    streamFailed = true;
    reason = errno;
  }
  if (encoded && !streamFailed) return true;
  if (streamFailed) {
    error = path + ": " + std::strerror(reason != 0 ? reason : EIO);
  } else {
    error = path + ": " + (state.message[0] ? state.message : "cannot encode PNG");
  }
  // Only a file of its own is taken away, never a device such as /dev/full.
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
  return false;
}

}  // namespace

bool writePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string& error,
                 PngCompression compression) {
  return writePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, static_cast<size_t>(width) * 3, nullptr, compression,
                  error);
}

bool writePngIndexed(const std::string& path, int width, int height, const uint8_t* indices, const uint8_t* palette,
                     std::string& error) {
  return writePng(path, width, height, PNG_COLOR_TYPE_PALETTE, indices, static_cast<size_t>(width), palette,
                  PngCompression::Small, error);
}

}  // namespace vrk
