// Little-endian reads of the file formats' multi-byte fields: the one set of readers every
// loader uses. readLe16, readLe32 and readLeFloat read at a place the caller has already
// checked; ByteReader walks a byte range and reports a read that would run past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrk {

// The 16-bit word stored low byte first at p (two readable bytes).
inline uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The 32-bit word stored low byte first at p (four readable bytes).
inline uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The IEEE single stored low byte first at p (four readable bytes), bit for bit.
inline float readLeFloat(const uint8_t* p) {
  const uint32_t bits = readLe32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Reads fields one after another from [data, data + size). A read that needs more bytes than
// remain reads nothing: it returns 0, leaves the position where it was and marks the reader
// overrun (which stays set), so a loader can read a whole header and check once.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  bool overrun() const { return overrun_; }
  // True when the next bytes are all there (never marks the reader).
  bool has(size_t bytes) const { return bytes <= size_ - pos_; }

  uint8_t readU8() { return take(1) ? data_[pos_ - 1] : 0; }
  uint16_t readU16() { return take(2) ? readLe16(data_ + pos_ - 2) : 0; }
  uint32_t readU32() { return take(4) ? readLe32(data_ + pos_ - 4) : 0; }
  float readFloat() { return take(4) ? readLeFloat(data_ + pos_ - 4) : 0.0f; }
  // Steps over bytes; past the end it marks the reader and stays.
  void skip(size_t bytes) { take(bytes); }
  // Moves to an absolute position; past the end it marks the reader and stays.
  void seek(size_t position) {
    if (position > size_) {
      overrun_ = true;
      return;
    }
    pos_ = position;
  }

 private:
  bool take(size_t bytes) {
    if (!has(bytes)) {
      overrun_ = true;
      return false;
    }
    pos_ += bytes;
    return true;
  }

  const uint8_t* data_;   // first byte of the range
  size_t size_;           // bytes in the range
  size_t pos_ = 0;        // next byte to read
  bool overrun_ = false;  // a read or move asked for bytes past the end
};

}  // namespace vrk
