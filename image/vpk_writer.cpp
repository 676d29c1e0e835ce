// Packed picture writer.
#include "image/vpk_writer.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace vrk {
namespace {

// Header: "VRKPACK" and a variant byte, then width and height as little-endian 32-bit
// words; the rest is zero. Readers skip it; tools may use the size as a hint.
void putHeader(std::vector<uint8_t>& out, uint8_t variant, int width, int height) {
  uint8_t header[kVpkHeaderSize] = {'V', 'R', 'K', 'P', 'A', 'C', 'K', variant};
  for (int i = 0; i < 4; ++i) {
    header[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
    header[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
  }
  out.insert(out.end(), header, header + kVpkHeaderSize);
}

// zlib marks a gzip header with the system that wrote it (byte 9); the mark is Unix's on every
// system, so packed pictures are the same bytes wherever they are made.
bool markGzipUnix(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (!file) return false;
  const bool ok = std::fseek(file, 9, SEEK_SET) == 0 && std::fputc(3, file) == 3;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

std::vector<uint8_t> packVpk15(const uint16_t* pixels, size_t pixelCount, int width, int height) {
  std::vector<uint8_t> out;
  out.reserve(kVpkHeaderSize + pixelCount * 2);
  putHeader(out, 15, width, height);
  for (size_t i = 0; i < pixelCount; ++i) {
    out.push_back(static_cast<uint8_t>(pixels[i] & 0xFF));
    out.push_back(static_cast<uint8_t>(pixels[i] >> 8));
  }
  return out;
}

std::vector<uint8_t> packVpk8(const uint8_t* indices, size_t pixelCount, const uint8_t* palette, int width,
                              int height) {
  std::vector<uint8_t> out;
  out.reserve(kVpkHeaderSize + kVpkPaletteSize + pixelCount);
  putHeader(out, 8, width, height);
  out.insert(out.end(), palette, palette + kVpkPaletteSize);
  out.insert(out.end(), indices, indices + pixelCount);
  return out;
}

bool writeVpkFile(const std::string& path, const std::vector<uint8_t>& content, VpkCompression compression) {
  if (compression == VpkCompression::None) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && ok;
  }
  gzFile file = gzopen(path.c_str(), "wb9");
  if (!file) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(content.size() - done, 1u << 20));
    ok = gzwrite(file, content.data() + done, chunk) == static_cast<int>(chunk);
    done += chunk;
  }
  return gzclose(file) == Z_OK && ok && markGzipUnix(path);
}

}  // namespace vrk
