// Little-endian words of the files the tests take apart or build byte by byte: readers
// that refuse to read past the end (std::out_of_range) and writers of byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::test {

inline uint16_t readLe16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}
inline uint32_t readLe32(const std::vector<uint8_t>& bytes, size_t at) {
  return readLe16(bytes, at) | static_cast<uint32_t>(readLe16(bytes, at + 2)) << 16;
}

inline std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }

}  // namespace vrk::test
