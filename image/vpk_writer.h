// Writing packed pictures (".vpk"): a 32-byte header, the 768-byte palette of the 8-bit
// variant, then the pixels, as a gzip stream (or plain, which the readers accept too).
// Used by the picture converter, the data generator and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrk {

enum class VpkCompression { Gzip, None };

constexpr size_t kVpkHeaderSize = 32;    // skipped by the readers
constexpr size_t kVpkPaletteSize = 768;  // 256 x red, green, blue (0 to 255)

// The file content of a 15-bit picture: header, then RGB555 little-endian words.
std::vector<uint8_t> packVpk15(const uint16_t* pixels, size_t pixelCount, int width, int height);
// The file content of an 8-bit picture: header, palette, then one index byte per pixel.
std::vector<uint8_t> packVpk8(const uint8_t* indices, size_t pixelCount, const uint8_t* palette, int width,
                              int height);

// Writes content to path, gzip-compressed (deterministic: no time stamp, level 9) or plain.
// Returns false when the file cannot be written.
bool writeVpkFile(const std::string& path, const std::vector<uint8_t>& content, VpkCompression compression);

}  // namespace vrk
