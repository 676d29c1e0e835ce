// Little-endian words of the files the tests take apart or build byte by byte: the system's
// own readers (core/bytes.h) behind a bounds check, so that a test of a faulty writer fails
// (std::out_of_range) instead of reading past the end, and writers of byte strings.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace vrk::test {

inline const uint8_t* bytesAt(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  if (at > bytes.size() || count > bytes.size() - at) throw std::out_of_range("read past the end of the bytes");
  return bytes.data() + at;
}
inline uint16_t readLe16(const std::vector<uint8_t>& bytes, size_t at) { return vrk::readLe16(bytesAt(bytes, at, 2)); }
inline uint32_t readLe32(const std::vector<uint8_t>& bytes, size_t at) { return vrk::readLe32(bytesAt(bytes, at, 4)); }

inline std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string le32(uint32_t v) { return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16)); }

}  // namespace vrk::test
