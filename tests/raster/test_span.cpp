// Span routines against plain references over random spans, and their worked examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/edge_walker.h"
#include "raster/persp_rows.h"
#include "raster/raster_math.h"
#include "raster/span.h"
#include "raster/texel_spans.h"
#include "video/framebuffer.h"
#include "kernel_sets.h"
#include "raster_fixture.h"

namespace vrk::test {
namespace {

// Plain texel lookup: the integer part of a 16.16 coordinate, modulo 256.
int texelOf(int64_t coordinate) { return static_cast<int>(((coordinate >> 16) % 256 + 256) % 256); }
// A 16.16 coordinate after i steps, wrapped to 32 bits.
int64_t stepped(int32_t start, int32_t step, int64_t i) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(start) + step * i));
}

// The span kernels at the width of the set in use, as the fillers run them.
void copyAtWidth(uint16_t* destination, int32_t count, const TexelWalk& walk) {
  withLanes([&]<Lanes kLanes>() { copyTexels<kLanes>(destination, count, walk); });
}
void addAtWidth(uint16_t* destination, int32_t count, const TexelWalk& walk) {
  withLanes([&]<Lanes kLanes>() { addTexels<kLanes>(destination, count, walk); });
}
void copyPlusEnvironmentAtWidth(uint16_t* destination, int32_t count, const TexelWalk& texture,
                                const TexelWalk& environment) {
  withLanes([&]<Lanes kLanes>() { copyTexelsPlusEnvironment<kLanes>(destination, count, texture, environment); });
}

class SpanTest : public ::testing::Test {
 protected:
  TextureBlock textures{2, 1};
  std::mt19937 rng{12345};
  void SetUp() override {
    std::uniform_int_distribution<int> any16(0, 0xFFFF);
    for (int i = 0; i < 65536; ++i) {
      textures.slot(0)->pixels16[i] = static_cast<uint16_t>(any16(rng));
      textures.slot(1)->pixels16[i] = static_cast<uint16_t>(any16(rng) & 1);  // mask: half transparent
      textures.slot(2)->pixels8[i] = static_cast<uint8_t>(any16(rng));
    }
  }
  const uint16_t* texels() { return textures.slot(0)->pixels16; }
  const uint16_t* mask() { return textures.slot(1)->pixels16; }
  int32_t any32() { return static_cast<int32_t>(rng()); }
  int32_t anyCount(int most) { return std::uniform_int_distribution<int>(1, most)(rng); }
};

TEST_F(SpanTest, AffineSpansMatchThePlainReference) {
  std::vector<uint16_t> out(kLineSize), expected(kLineSize), fogTable(65536);
  for (uint16_t& entry : fogTable) entry = static_cast<uint16_t>(rng());
  std::vector<uint8_t> out8(kLineSize);
  for (int round = 0; round < 2000; ++round) {
    const int32_t count = anyCount(600), u0 = any32(), v0 = any32();
    const int32_t du = any32() >> (round % 16), dv = any32() >> (round % 16);
    const TexelWalk walk{texels(), static_cast<uint32_t>(u0), static_cast<uint32_t>(v0), static_cast<uint32_t>(du),
                         static_cast<uint32_t>(dv)};
    for (int i = 0; i < count; ++i) out[i] = expected[i] = static_cast<uint16_t>(i);
    spanTexturePlain(out.data(), count, walk);
    for (int i = 0; i < count; ++i) {
      const int u = texelOf(stepped(u0, du, i)), v = texelOf(stepped(v0, dv, i));
      ASSERT_EQ(out[i], texels()[v * 256 + u]) << round << " " << i;
    }
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(i);
    maskTexels(out.data(), count, walk, mask());
    for (int i = 0; i < count; ++i) {
      const int u = texelOf(stepped(u0, du, i)), v = texelOf(stepped(v0, dv, i));
      const int nu = texelOf(stepped(u0, du, i + 1)), nv = texelOf(stepped(v0, dv, i + 1));
      const uint16_t want = mask()[nv * 256 + nu] ? texels()[v * 256 + u] : static_cast<uint16_t>(i);
      ASSERT_EQ(out[i], want) << round << " " << i;
    }
    const IndexWalk index{textures.slot(2)->pixels8, walk.u, walk.v, walk.du, walk.dv};
    spanIndexPlain(out8.data(), count, index);
    for (int i = 0; i < count; ++i) {
      const int u = texelOf(stepped(u0, du, i)), v = texelOf(stepped(v0, dv, i));
      ASSERT_EQ(out8[i], textures.slot(2)->pixels8[v * 256 + u]) << round << " " << i;
    }
    std::vector<uint8_t> copied(static_cast<size_t>(count));
    copyIndices(copied.data(), count, index);
    ASSERT_TRUE(std::equal(copied.begin(), copied.end(), out8.begin())) << round;
    // The joined index and fog pass against spanIndexPlain and spanFogStepped.
    const int32_t start = any32(), step = any32() >> (round % 20);
    spanIndexFog(out.data(), count, index, fogTable.data(), start, step);
    spanFogStepped(expected.data(), count, fogTable.data(), out8.data(), start, step);
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + count, expected.begin())) << round;
  }
}

// The inlined span kernels of each kernel set against their plain loops and against the two
// passes they replace (texture into a line, then additiveSpan), at every length and start
// alignment.
TEST_F(SpanTest, TexelKernelsMatchThePlainReferenceAndTheTwoPasses) {
  std::vector<uint16_t> picture(kLineSize + 8), out(kLineSize + 8), plain(kLineSize + 8), line(kLineSize);
  auto anyWalk = [&](const uint16_t* t, int shift) {
    return TexelWalk{t, static_cast<uint32_t>(any32()), static_cast<uint32_t>(any32()),
                     static_cast<uint32_t>(any32() >> shift), static_cast<uint32_t>(any32() >> shift)};
  };
  for (const KernelSet set : kernelSetsHere()) {
    SCOPED_TRACE(kernelSetName(set));
    const KernelSetInUse inUse(set);
    for (int round = 0; round < 2000; ++round) {
      const int offset = round % 8;
      const int32_t count = round < 64 ? round % 32 + 1 : anyCount(700);
      for (int i = 0; i < count + offset; ++i) picture[i] = static_cast<uint16_t>(rng());
      const TexelWalk texture = anyWalk(texels(), round % 16);
      const TexelWalk environment = anyWalk(textures.slot(1)->pixels16, round % 13);
      for (int i = 0; i < 65536; i += 97) textures.slot(1)->pixels16[i] = static_cast<uint16_t>(rng());

      out = picture;
      plain = picture;
      addAtWidth(out.data() + offset, count, texture);
      spanTextureAddPlain(plain.data() + offset, count, texture);
      ASSERT_EQ(out, plain) << "add, round " << round;
      spanTexturePlain(line.data(), count, texture);
      additiveSpan(picture.data() + offset, line.data(), count);
      ASSERT_EQ(out, picture) << "add against two passes, round " << round;

      copyAtWidth(out.data() + offset, count, texture);
      spanTexturePlain(plain.data() + offset, count, texture);
      ASSERT_EQ(out, plain) << "copy, round " << round;

      copyPlusEnvironmentAtWidth(out.data() + offset, count, texture, environment);
      spanTextureAddEnvPlain(plain.data() + offset, count, texture, environment);
      ASSERT_EQ(out, plain) << "add environment, round " << round;
      spanTexturePlain(picture.data() + offset, count, texture);
      spanTexturePlain(line.data(), count, environment);
      additiveSpan(picture.data() + offset, line.data(), count);
      ASSERT_EQ(out, picture) << "add environment against two passes, round " << round;
    }
  }
}

// spanFogStepped against the two passes it joins.
TEST_F(SpanTest, LevelAndFogSpansMatchThePlainReference) {
  std::vector<uint8_t> levels(kLineSize), indices(kLineSize);
  std::vector<uint16_t> table(65536), out(kLineSize);
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint16_t>(rng());
  for (int round = 0; round < 500; ++round) {
    const int32_t count = anyCount(kLineSize), start = any32(), step = any32() >> 12;
    spanLevelPlain(levels.data(), count, start, step);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(levels[i], (stepped(start, step, i) >> 8) & 255) << round << " " << i;
      indices[i] = static_cast<uint8_t>(rng());
    }
    spanFogPlain(out.data(), count, table.data(), indices.data(), levels.data());
    for (int i = 0; i < count; ++i) ASSERT_EQ(out[i], table[indices[i] * 256 + levels[i]]);
    std::vector<uint16_t> joined(out.size());
    spanFogStepped(joined.data(), count, table.data(), indices.data(), start, step);
    ASSERT_TRUE(std::equal(joined.begin(), joined.begin() + count, out.begin())) << round;
  }
}

// The perspective block scheme written per pixel: at the first pixel of every block the
// texel coordinates at the block's end are divided out, and the pixels in between step by a
// sixteenth of the difference.
uint32_t referencePerspTexel(const PerspRowStart& s, const PerspGradients& g, int pixel, int64_t* nextU,
                             int64_t* nextV) {
  float uz = s.uzEnd, vz = s.vzEnd, iz = s.izEnd, z = s.zEnd;
  int32_t uStart = s.uStart, vStart = s.vStart;
  for (int block = 0;; ++block) {
    const int32_t uEnd = roundToInt(uz * z);
    const int32_t vEnd = roundToInt(vz * z);
    const int32_t du = static_cast<int32_t>(static_cast<uint32_t>(uEnd) - static_cast<uint32_t>(uStart)) >> 4;
    const int32_t dv = static_cast<int32_t>(static_cast<uint32_t>(vEnd) - static_cast<uint32_t>(vStart)) >> 4;
    if (pixel < 16 * (block + 1)) {
      const int k = pixel - 16 * block;
      *nextU = stepped(uStart, du, k + 1);
      *nextV = stepped(vStart, dv, k + 1);
      return static_cast<uint32_t>(texelOf(stepped(vStart, dv, k)) * 256 + texelOf(stepped(uStart, du, k)));
    }
    uz += g.blockU;
    vz += g.blockV;
    iz += g.blockI;
    z = 65536.0f / iz;
    uStart = uEnd;
    vStart = vEnd;
  }
}

// The plain perspective row, and the block walk drawing masked texels and palette indices,
// against the scheme written per pixel.
TEST_F(SpanTest, PerspectiveSpansMatchThePlainReference) {
  std::uniform_real_distribution<float> texel(-300.0f, 600.0f), depth(1.0f, 50.0f), ramp(-0.05f, 0.05f);
  std::vector<uint16_t> out(kLineSize), full(kLineSize);
  std::vector<uint8_t> out8(kLineSize);
  for (int round = 0; round < 1000; ++round) {
    PerspGradients g{};
    PerspRowStart row{};
    row.count = anyCount(400);
    const float iz0 = 1.0f / depth(rng);
    row.uStart = roundToInt(texel(rng) * 65536.0f);
    row.vStart = roundToInt(texel(rng) * 65536.0f);
    g.blockI = 16.0f * ramp(rng) * iz0 * 0.01f;
    g.blockU = 16.0f * ramp(rng) * 10.0f * iz0;
    g.blockV = 16.0f * ramp(rng) * 10.0f * iz0;
    row.izEnd = iz0 + g.blockI;
    row.uzEnd = texel(rng) * iz0 + g.blockU;
    row.vzEnd = texel(rng) * iz0 + g.blockV;
    row.zEnd = 65536.0f / row.izEnd;
    drawPerspRowPlain(texels(), row, g, 0, row.count, full.data());
    for (int i = 0; i < row.count; ++i) {
      int64_t nu, nv;
      ASSERT_EQ(full[i], texels()[referencePerspTexel(row, g, i, &nu, &nv)]) << round << " " << i;
    }
    for (int i = 0; i < row.count; ++i) out[i] = 7;
    walkPerspRowBlocks(texels(), row, g, 0, row.count, [&](int32_t offset, int32_t pixels, const TexelWalk& walk) {
      maskTexels(out.data() + offset, pixels, walk, mask());
    });
    for (int i = 0; i < row.count; ++i) {
      int64_t nu, nv;
      const uint32_t t = referencePerspTexel(row, g, i, &nu, &nv);
      ASSERT_EQ(out[i], mask()[texelOf(nv) * 256 + texelOf(nu)] ? texels()[t] : 7) << round << " " << i;
    }
    // Skipped leading pixels are stepped over, not drawn: the rest is unchanged.
    const int32_t skip = std::uniform_int_distribution<int>(0, row.count - 1)(rng);
    drawPerspRowPlain(texels(), row, g, skip, row.count - skip, out.data());
    for (int i = skip; i < row.count; ++i) ASSERT_EQ(out[i - skip], full[i]) << round << " " << i;
    walkPerspRowBlocks(textures.slot(2)->pixels8, row, g, skip, row.count - skip,
                       [&](int32_t offset, int32_t pixels, const IndexWalk& walk) {
                         copyIndices(out8.data() + offset, pixels, walk);
                       });
    for (int i = skip; i < row.count; ++i) {
      int64_t nu, nv;
      ASSERT_EQ(out8[i - skip], textures.slot(2)->pixels8[referencePerspTexel(row, g, i, &nu, &nv)]);
    }
  }
}

// The row walkers' perspective paths against drawPerspRowPlain (copy) and drawPerspRowPlain
// then additiveSpan (add), over random rows with random cuts: the one-block path on rows of
// up to one block, the block walk on rows of any length (one block, whole blocks, a short
// last block).
TEST_F(SpanTest, PerspectiveRowsMatchThePlainRow) {
  std::uniform_real_distribution<float> texel(-300.0f, 600.0f), depth(1.0f, 50.0f), ramp(-0.05f, 0.05f);
  constexpr int kLongest = 20 * kPerspBlock;
  std::vector<uint16_t> picture(kLongest), out(kLongest), expected(kLongest), line(kLongest);
  // The block walk's pixels, each block drawn by `draw` where the walk puts it.
  const auto walkBlocks = [&](const PerspRowStart& row, const PerspGradients& g, int32_t skip, int32_t count,
                              auto draw) {
    walkPerspRowBlocks(texels(), row, g, skip, count, [&](int32_t offset, int32_t pixels, const TexelWalk& walk) {
      ASSERT_GE(offset, 0);
      ASSERT_LE(offset + pixels, count);
      draw(out.data() + offset, pixels, walk);
    });
  };
  for (const KernelSet set : kernelSetsHere()) {
    SCOPED_TRACE(kernelSetName(set));
    const KernelSetInUse inUse(set);
    for (int round = 0; round < 6000; ++round) {
      const bool oneBlock = round % 2 == 0;
      const float iz0 = 1.0f / depth(rng);
      PerspGradients g{};
      g.blockI = 16.0f * ramp(rng) * iz0 * 0.01f;
      g.blockU = 16.0f * ramp(rng) * 10.0f * iz0;
      g.blockV = 16.0f * ramp(rng) * 10.0f * iz0;
      PerspRowStart row{};
      row.count = oneBlock ? anyCount(kPerspBlock) : round % 8 == 1 ? kPerspBlock * anyCount(20) : anyCount(kLongest);
      row.uStart = roundToInt(texel(rng) * 65536.0f);
      row.vStart = roundToInt(texel(rng) * 65536.0f);
      row.izEnd = iz0 + g.blockI;
      row.uzEnd = texel(rng) * iz0 + g.blockU;
      row.vzEnd = texel(rng) * iz0 + g.blockV;
      row.zEnd = 65536.0f / row.izEnd;
      const int32_t skip = round % 4 < 2 ? std::uniform_int_distribution<int32_t>(0, row.count - 1)(rng) : 0;
      const int32_t count = row.count - skip;
      drawPerspRowPlain(texels(), row, g, skip, count, expected.data());
      if (oneBlock) {
        copyAtWidth(out.data(), count, oneBlockTexelWalk(texels(), row, skip));
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + count, expected.begin())) << "copy, round " << round;
      }
      walkBlocks(row, g, skip, count, copyAtWidth);
      ASSERT_TRUE(std::equal(out.begin(), out.begin() + count, expected.begin())) << "block copy, round " << round;
      for (uint16_t& p : picture) p = static_cast<uint16_t>(rng());
      expected = picture;
      drawPerspRowPlain(texels(), row, g, skip, count, line.data());
      additiveSpan(expected.data(), line.data(), count);
      if (oneBlock) {
        out = picture;
        addAtWidth(out.data(), count, oneBlockTexelWalk(texels(), row, skip));
        ASSERT_EQ(out, expected) << "add, round " << round;
      }
      out = picture;
      walkBlocks(row, g, skip, count, addAtWidth);
      ASSERT_EQ(out, expected) << "block add, round " << round;
    }
  }
}

// The row start with the ceilings from the cuts against the one with the library's ceiling,
// field for field: edges on the screen, near whole pixels, far off it, huge and NaN.
TEST(PerspRowStartTest, MatchesTheLibraryCeilingReference) {
  std::mt19937 rng(33);
  std::uniform_real_distribution<float> screen(-40.0f, 360.0f), value(-2.0f, 2.0f), gradient(-0.01f, 0.01f);
  const float wild[] = {9e6f, -9e6f, 3e9f, -3e9f, 8388608.0f, -8388608.0f, 8388607.5f, NAN, INFINITY};
  const auto bitsOf = [](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  };
  for (int i = 0; i < 300000; ++i) {
    PerspEdge<false> left{}, right{};
    left.x = screen(rng);
    right.x = screen(rng);
    if (i % 3 == 1) left.x = std::round(left.x * 2.0f) * 0.5f;
    if (i % 5 == 2) right.x = std::round(right.x);
    if (i % 50 == 7) left.x = wild[i % 9];
    if (i % 50 == 19) right.x = wild[(i / 50) % 9];
    left.uz = value(rng);
    left.vz = value(rng);
    left.iz = 0.5f + value(rng) * 0.2f;
    PerspGradients g{};
    g.gU = gradient(rng);
    g.gV = gradient(rng);
    g.gI = gradient(rng) * 0.01f;
    g.blockU = 16.0f * g.gU;
    g.blockV = 16.0f * g.gV;
    g.blockI = 16.0f * g.gI;
    const PerspRowStart fast = startPerspRow(left, right, g);
    const PerspRowStart plain = startPerspRowPlain(left, right, g);
    ASSERT_EQ(fast.xs, plain.xs) << left.x << " " << right.x;
    ASSERT_EQ(fast.count, plain.count) << left.x << " " << right.x;
    if (plain.count <= 0) continue;
    ASSERT_EQ(fast.uStart, plain.uStart);
    ASSERT_EQ(fast.vStart, plain.vStart);
    ASSERT_EQ(bitsOf(fast.uzEnd), bitsOf(plain.uzEnd));
    ASSERT_EQ(bitsOf(fast.vzEnd), bitsOf(plain.vzEnd));
    ASSERT_EQ(bitsOf(fast.izEnd), bitsOf(plain.izEnd));
    ASSERT_EQ(bitsOf(fast.zEnd), bitsOf(plain.zEnd));
  }
}

TEST_F(SpanTest, TexelCoordinatesWrapAt256) {
  paintTexture(textures.slot(0), [](int u, int v) { return u + 256 * (v & 0x7F); });
  struct Case {
    int32_t u, du;
    uint16_t first[4];
  } cases[] = {
      {255 * 65536 + 32768, 65536, {255, 0, 1, 2}},  // 255.5 by 1.0
      {-32768, 65536, {255, 0, 1, 2}},               // -0.5 by 1.0
      {2 * 65536, -65536, {2, 1, 0, 255}},
  };
  for (const Case& c : cases) {
    uint16_t out[4];
    spanTexturePlain(out, 4, TexelWalk{texels(), static_cast<uint32_t>(c.u), 0, static_cast<uint32_t>(c.du), 0});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.first[i]) << c.u << " " << i;
  }
  // v wraps the same way: row -1 is row 255.
  uint16_t out[1];
  spanTexturePlain(out, 1, TexelWalk{texels(), 3 * 65536, static_cast<uint32_t>(-65536), 0, 0});
  EXPECT_EQ(out[0], 3 + 256 * (255 & 0x7F));
}

TEST_F(SpanTest, PerspectiveBlockOfSeventeenPixels) {
  paintTexture(textures.slot(0), [](int u, int) { return u; });
  // Depth 1: the block ends fall on u = 32 and u = 80.
  PerspRowStart row{};
  row.uzEnd = 32.0f;
  row.izEnd = 1.0f;
  row.zEnd = 65536.0f;
  PerspGradients g{};
  g.blockU = 48.0f;
  uint16_t out[18] = {};
  drawPerspRowPlain(texels(), row, g, 0, 17, out);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], 2 * i) << i;  // step 2 in the first block
  EXPECT_EQ(out[16], 32);                                      // the exact block end
  drawPerspRowPlain(texels(), row, g, 0, 18, out);
  EXPECT_EQ(out[17], 35);  // the short block steps by (80 - 32) / 16
  // The mask of the last pixel is read one full-block step further: at 35.
  const auto masked = [&] {
    walkPerspRowBlocks(texels(), row, g, 0, 17, [&](int32_t offset, int32_t pixels, const TexelWalk& walk) {
      maskTexels(out + offset, pixels, walk, mask());
    });
  };
  paintTexture(textures.slot(1), [](int u, int) { return u == 35 ? 0 : 1; });
  out[16] = 999;
  masked();
  EXPECT_EQ(out[16], 999);
  paintTexture(textures.slot(1), [](int u, int) { return u == 33 ? 0 : 1; });
  masked();
  EXPECT_EQ(out[16], 32);
}

// The reciprocal quotients against the division: for every count of the table (and a few
// beyond it) the dividends where a rounded-up reciprocal fails first (just below a multiple,
// at the top of the range), the ends of the range and random ones.
TEST(RasterMath, QuotientsByReciprocalMatchTheDivision) {
  std::mt19937 rng(2024);
  for (int32_t n = 1; n < kReciprocalCount + 8; ++n) {
    std::vector<int32_t> dividends = {0, 1, -1, n, -n, n - 1, 1 - n, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    const int64_t top = (int64_t{1} << 31) / n;
    for (int64_t k = top - 40; k <= top; ++k) {
      for (int64_t a : {k * n - 1, k * n, k * n + n - 1}) {
        if (a >= INT32_MIN && a <= INT32_MAX) {
          dividends.push_back(static_cast<int32_t>(a));
          if (a > INT32_MIN) dividends.push_back(static_cast<int32_t>(-a));
        }
      }
    }
    for (int i = 0; i < 1000; ++i) dividends.push_back(static_cast<int32_t>(rng()) >> (i % 31));
    for (int32_t a : dividends) ASSERT_EQ(divideByCount(a, n), divideByCountPlain(a, n)) << a << " / " << n;
  }
}

TEST(RasterMath, ConversionsRoundAndCut) {
  EXPECT_EQ(roundToInt(3.5f * 65536.0f + 0.5f), 229376);  // tie to even
  EXPECT_EQ(roundToInt(229377.5f), 229378);
  EXPECT_EQ(roundToInt(-2.5f), -2);
  EXPECT_EQ(truncToInt(-1.9f), -1);
  EXPECT_EQ(truncToInt(1.9f), 1);
  EXPECT_EQ(truncToInt(NAN), kInvalidInt);
  EXPECT_EQ(truncToInt(3.0e9f), kInvalidInt);
  EXPECT_EQ(roundToInt(-INFINITY), kInvalidInt);
}

// The one-instruction conversions against the plain ones (the library's nearbyint, a checked
// cast): random bit patterns (NaN, infinities and huge values included), ties and the edges of
// the 32-bit range.
TEST(RasterMath, OneInstructionConversionsMatchThePlainOnes) {
  std::mt19937 rng(77);
  const float edges[] = {2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483904.0f, 0.5f, -0.5f, 1.5f,
                         -1.5f, 8388607.5f, -8388607.5f, 0.0f, -0.0f, NAN, INFINITY};
  for (float f : edges) EXPECT_EQ(roundToInt(f), roundToIntPlain(f)) << f;
  for (float f : edges) EXPECT_EQ(truncToInt(f), truncToIntPlain(f)) << f;
  for (int i = 0; i < 1000000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (i % 2) f = static_cast<float>(static_cast<int32_t>(bits) >> (bits % 24)) * 0.5f;  // halves and ties
    ASSERT_EQ(roundToInt(f), roundToIntPlain(f)) << bits;
    ASSERT_EQ(truncToInt(f), truncToIntPlain(f)) << bits;
  }
}

// The step to the next row from the cut toward zero against the library's ceiling, bit for
// bit, over the screen coordinates the walker accepts: whole numbers, halves, zeros of both
// signs, values just off whole numbers and random ones.
TEST(RasterMath, StepToNextRowMatchesTheLibraryCeiling) {
  std::mt19937 rng(5);
  const auto bitsOf = [](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  };
  const float edges[] = {-0.0f, 0.0f, -0.5f, 0.5f, -1.0f, 1.0f, -1.5f, 16384.0f, -16384.0f,
                         0x1.fffffep-1f, -0x1.fffffep-1f, 1e-40f, -1e-40f, 16383.999f, -16383.999f};
  for (float f : edges) EXPECT_EQ(bitsOf(stepToNextRow(f)), bitsOf(stepToNextRowPlain(f))) << f;
  std::uniform_real_distribution<float> coordinate(-16384.0f, 16384.0f);
  for (int i = 0; i < 1000000; ++i) {
    float f = coordinate(rng);
    if (i % 3 == 1) f = std::round(f * 4.0f) * 0.25f;
    if (i % 4 == 3) f = std::nextafter(f, (i & 4) ? INFINITY : -INFINITY);
    ASSERT_EQ(bitsOf(stepToNextRow(f)), bitsOf(stepToNextRowPlain(f))) << f;
  }
}

// Spans cut to the view's columns against the plain cut: inside, across either side, outside,
// and at the ends of the 32-bit range.
TEST(RasterMath, SpanCutMatchesThePlainCut) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int32_t> column(-400, 800), length(1, 700);
  const int32_t wild[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 5, -65536, 65535};
  for (int i = 0; i < 300000; ++i) {
    const int32_t colMin = std::uniform_int_distribution<int32_t>(0, 330)(rng);
    const PixelRect rect{colMin, colMin + std::uniform_int_distribution<int32_t>(0, 330)(rng), 0, 240};
    int32_t xs = column(rng), n = length(rng);
    if (i % 20 == 3) xs = wild[i % 6];
    if (i % 20 == 11) n = std::max(1, wild[(i / 20) % 6]);
    int32_t skip = -7, count = -7, plainSkip = -7, plainCount = -7;
    const bool kept = cutSpan(rect, xs, n, skip, count);
    ASSERT_EQ(kept, cutSpanPlain(rect, xs, n, plainSkip, plainCount)) << xs << " " << n;
    if (!kept) continue;
    ASSERT_EQ(skip, plainSkip) << xs << " " << n;
    ASSERT_EQ(count, plainCount) << xs << " " << n;
  }
}

// The vector quotients against four plain divisions, bit for bit: random bit patterns (NaN,
// infinities, zeros of both signs, subnormals) and ordinary screen-sized values.
TEST(RasterMath, VectorQuotientsMatchThePlainDivisions) {
  std::mt19937 rng(91);
  const auto bitsOf = [](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  };
  const auto randomFloat = [&](int i) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (i % 3 == 1) f = static_cast<float>(static_cast<int32_t>(bits) >> 12) / 256.0f;
    if (i % 7 == 2) f = 0.0f;
    return f;
  };
  for (int i = 0; i < 200000; ++i) {
    FloatLanes n, d;
    for (int k = 0; k < 4; ++k) {
      n.lane[k] = randomFloat(i + k);
      d.lane[k] = randomFloat(i + 2 * k + 1);
    }
    const FloatLanes fast = divideLanes(n, d);
    const FloatLanes plain = divideLanesPlain(n, d);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(bitsOf(fast.lane[k]), bitsOf(plain.lane[k])) << n.lane[k] << " / " << d.lane[k];
  }
}

}  // namespace
}  // namespace vrk::test
