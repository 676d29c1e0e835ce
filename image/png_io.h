// PNG reading and writing for the tools and tests: RGB and palette pictures. The writer is
// the platform's (platform/png_writer.h), which frame capture shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_writer.h"

namespace vrk {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;      // width x height x (red, green, blue); alpha is dropped
  bool indexed = false;          // true when the file is a palette picture
  std::vector<uint8_t> indices;  // indexed: width x height palette indices
  std::vector<uint8_t> palette;  // indexed: 768 bytes, entries past the file's palette zero
  int paletteEntries = 0;        // indexed: entries in the file's palette
};

// Reads any PNG (grey, RGB, palette, with or without alpha, 1 to 16 bits) into rgb; palette
// pictures also fill indices and palette. On failure returns false with a reason.
bool readPng(const std::string& path, PngPicture& picture, std::string& error);

// RGB555 pixels to 8-bit RGB, each 5-bit channel c widened to (c << 3) | (c >> 2).
std::vector<uint8_t> rgb555ToRgb(const uint16_t* pixels, size_t count);
// 8-bit RGB to RGB555, keeping the top five bits of each channel.
std::vector<uint16_t> rgbToRgb555(const uint8_t* rgb, size_t count);

}  // namespace vrk
