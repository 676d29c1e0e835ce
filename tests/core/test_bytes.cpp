// The little-endian readers: values from known bytes, and a walk that stops at the end of
// its range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/bytes.h"

namespace vrk {
namespace {

TEST(Bytes, ReadsWordsLowByteFirst) {
  const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x80};
  struct Case {
    size_t at;
    uint16_t word;
    uint32_t dword;
  } cases[] = {
      {0, 0x1234, 0xFFFE1234},  // plain words
      {2, 0xFFFE, 0x5678FFFE},  // top bits set: no sign spreads into the upper half
      {4, 0x5678, 0x12345678},
      {8, 0x0000, 0x80000000},  // the top bit of the last byte lands in bit 31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(readLe16(bytes + c.at), c.word);
    EXPECT_EQ(readLe32(bytes + c.at), c.dword);
  }
}

TEST(Bytes, ReadsFloatsBitForBit) {
  struct Case {
    uint8_t bytes[4];
    float value;
  } cases[] = {
      {{0x00, 0x00, 0x80, 0x3F}, 1.0f},
      {{0x00, 0x00, 0x20, 0xC1}, -10.0f},
      {{0x00, 0x00, 0x00, 0x80}, -0.0f},
      {{0x01, 0x00, 0x00, 0x00}, 1.4e-45f},  // the smallest subnormal stays as stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const float got = readLeFloat(c.bytes);
    EXPECT_EQ(got, c.value);
    EXPECT_EQ(std::signbit(got), std::signbit(c.value));
  }
  const uint8_t nan[] = {0x01, 0x00, 0xC0, 0x7F};
  EXPECT_TRUE(std::isnan(readLeFloat(nan)));
}

TEST(Bytes, ReaderWalksFieldsInOrder) {
  // u8 0x07, word 0x0102, dword 0x0A0B0C0D, float 2.0f, one byte left over.
  const uint8_t bytes[] = {0x07, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x00, 0x00, 0x40, 0xEE};
  ByteReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.readU8(), 0x07);
  EXPECT_EQ(reader.readU16(), 0x0102);
  EXPECT_EQ(reader.readU32(), 0x0A0B0C0Du);
  EXPECT_EQ(reader.readFloat(), 2.0f);
  EXPECT_EQ(reader.position(), 11u);
  EXPECT_EQ(reader.remaining(), 1u);
  EXPECT_FALSE(reader.overrun());
  reader.seek(1);
  EXPECT_EQ(reader.readU16(), 0x0102);
  reader.skip(4);
  EXPECT_EQ(reader.readFloat(), 2.0f);
}

TEST(Bytes, ReaderRefusesToRunPastItsEnd) {
  const uint8_t bytes[] = {0x11, 0x22, 0x33};
  struct Case {
    const char* what;
    size_t start;       // position before the read
    size_t (*read)(ByteReader&);
  } cases[] = {
      {"dword from 3 bytes", 0, [](ByteReader& r) -> size_t { return r.readU32(); }},
      {"float from 3 bytes", 0, [](ByteReader& r) -> size_t { return static_cast<size_t>(r.readFloat()); }},
      {"word from the last byte", 2, [](ByteReader& r) -> size_t { return r.readU16(); }},
      {"byte at the end", 3, [](ByteReader& r) -> size_t { return r.readU8(); }},
      {"skip past the end", 1, [](ByteReader& r) -> size_t { r.skip(3); return 0; }},
      {"seek past the end", 2, [](ByteReader& r) -> size_t { r.seek(4); return 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteReader reader(bytes, sizeof bytes);
    reader.seek(c.start);
    ASSERT_FALSE(reader.overrun());
    EXPECT_EQ(c.read(reader), 0u);
    EXPECT_TRUE(reader.overrun());
    EXPECT_EQ(reader.position(), c.start);  // nothing was consumed
  }

  // The mark stays after later reads that fit; reading up to the very end is no overrun.
  ByteReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.readU16(), 0x2211);
  EXPECT_EQ(reader.readU16(), 0);
  EXPECT_TRUE(reader.overrun());
  EXPECT_EQ(reader.readU8(), 0x33);
  EXPECT_TRUE(reader.overrun());
  ByteReader exact(bytes, sizeof bytes);
  exact.skip(3);
  EXPECT_FALSE(exact.overrun());
  EXPECT_FALSE(exact.has(1));
  ByteReader empty(nullptr, 0);
  EXPECT_EQ(empty.readU8(), 0);
  EXPECT_TRUE(empty.overrun());
}

}  // namespace
}  // namespace vrk
