// Displacement maps: zero maps, the crossed indexing, carries, oscillators and map files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "core/errors.h"
#include "effects/displacement.h"
#include "image/vpk_writer.h"
#include "test_util.h"

namespace vrk {
namespace {

class Displacement : public ::testing::Test {
 protected:
  // The oscillators are global state, reset before and after each test so that counters left by
  // one test never reach another.
  void SetUp() override {
    resetOscillators();
    source_.resize(65536);
    // XOR with a constant maps 16-bit indices one to one, so each sampled value names the one
    // source index it came from.
    for (int i = 0; i < 65536; ++i) source_[i] = static_cast<uint16_t>(i ^ 0x2A55);
  }
  void TearDown() override { resetOscillators(); }
  std::vector<uint16_t> source_;
};

TEST_F(Displacement, LayerSums) {
  std::vector<uint32_t> packedOne(kMapEntries, 0), packedTwo(kMapEntries, 0);
  // Layer offsets (5, 7): the entry for screen (x 3, y 2) is at map row 7 + 3, column 5 + 2.
  packedOne[(7 + 3) * kMapSide + (5 + 2)] = 1234;
  // With layer offsets (200, 100), this entry belongs to screen (3, 2), the same pixel as the 1234
  // above.
  packedTwo[(100 + 3) * kMapSide + (200 + 2)] = 0x00FF;
  packedOne[(7 + 3) * kMapSide + (5 + 3)] = 0x0001;  // pairs with the 0x00FF below for (3, 3)
  packedTwo[(100 + 3) * kMapSide + (200 + 3)] = 0x00FF;
  // zero is filled directly, and the other two go through prepareDisplacementMap. The expected
  // indices below show that a packed 1234 adds 1234 to the source index.
  std::vector<DisplacementEntry> zero(kMapEntries, 0), one(kMapEntries), two(kMapEntries);
  prepareDisplacementMap(packedOne.data(), one.data());
  prepareDisplacementMap(packedTwo.data(), two.data());

  // Each case lists three pixels with the source index expected there: the phase plus the entry
  // each layer reads, summed modulo 65536. For example, phase 70000 gives index 4464, and phase
  // -1234 with the 1234 entry gives 0.
  struct Case {
    const char* name;
    std::vector<Layer> layers;
    int32_t phase;
    struct Pixel {
      int x, y;
      uint32_t index;
    } pixels[3];
  } cases[] = {
      {"zero maps: source at the phase", {{zero.data(), 0, 0}, {zero.data(), 240, 190}}, 70000,
       {{0, 0, 70000 % 65536}, {319, 239, 70000 % 65536}, {3, 2, 70000 % 65536}}},
      {"crossed indexing", {{one.data(), 5, 7}}, 10, {{3, 2, 1244}, {2, 3, 10}, {0, 0, 10}}},
      // 0x01 + 0xFF carries out of u into v.
      {"carry from u into v", {{one.data(), 5, 7}, {two.data(), 200, 100}}, 0,
       {{3, 3, 0x0100}, {3, 2, 1234 + 0xFF}, {4, 4, 0}}},
      {"sum wraps at 65536", {{one.data(), 5, 7}}, -1234, {{3, 2, 0}, {0, 0, 65536 - 1234}, {1, 1, 65536 - 1234}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilled with 0xFFFF so that a pixel the drawing misses shows up.
    std::vector<uint16_t> out(kLayerWidth * kLayerHeight, 0xFFFF);
    drawLayers(c.layers.data(), static_cast<int>(c.layers.size()), c.phase, source_.data(), out.data());
    for (const auto& p : c.pixels) EXPECT_EQ(out[p.y * kLayerWidth + p.x], source_[p.index]) << p.x << "," << p.y;
    // Only the first case starts with the zero map, and there every pixel of the picture must show
    // the source value at the phase.
    if (c.layers[0].map == zero.data()) {
      for (uint16_t pixel : out) ASSERT_EQ(pixel, source_[70000 % 65536]);
    }
  }

  // This is one past the largest second offset drawn in the next test (rng() % 193), so drawLayers
  // must throw FatalError.
  const Layer outside[] = {{zero.data(), 0, 193}};  // 193 + 319 passes the last map row
  std::vector<uint16_t> out(kLayerWidth * kLayerHeight);
  EXPECT_THROW(drawLayers(outside, 1, 0, source_.data(), out.data()), FatalError);
}

// The row-by-row drawing against the pixel-by-pixel reference: random maps, one to four
// layers at random offsets (the edges of the allowed range included), random phases.
TEST_F(Displacement, FastLayersMatchTheReference) {
  // The fixed seed gives the same maps, offsets and phases on every run.
  std::mt19937 rng(99);
  std::vector<std::vector<DisplacementEntry>> maps(4, std::vector<DisplacementEntry>(kMapEntries));
  for (auto& map : maps) {
    for (DisplacementEntry& entry : map) entry = static_cast<DisplacementEntry>(rng());
  }
  std::vector<uint16_t> fast(kLayerWidth * kLayerHeight), plain(kLayerWidth * kLayerHeight);
  for (int round = 0; round < 12; ++round) {
    Layer layers[4];
    // The layer counts cycle through 1, 2, 3 and 4 over the twelve rounds.
    const int count = round % 4 + 1;
    for (int k = 0; k < count; ++k) {
      // Rounds 8 to 11 set each offset to 0 or to kMapSide minus the layer height or width, while
      // the other rounds draw within [0, 272] and [0, 192].
      const bool edge = round >= 8;
      layers[k] = {maps[k].data(), edge ? (k % 2) * (kMapSide - kLayerHeight) : static_cast<int>(rng() % 273),
                   edge ? (k / 2) * (kMapSide - kLayerWidth) : static_cast<int>(rng() % 193)};
    }
    // The phase covers the whole 32-bit range, negatives included, so phase wrapping is compared
    // too.
    const int32_t phase = static_cast<int32_t>(rng());
    drawLayers(layers, count, phase, source_.data(), fast.data());
    drawLayersPlain(layers, count, phase, source_.data(), plain.data());
    // The row-by-row path must match the pixel-by-pixel result in every pixel.
    ASSERT_EQ(fast, plain) << "round " << round;
  }
}

TEST_F(Displacement, OscillatorsAndOffsets) {
  int32_t phase = 7;
  // One step moves the phase by one and each counter by its own step of 1 or 2, starting from the
  // state SetUp left.
  advanceOscillators(phase);
  EXPECT_EQ(phase, 8);
  const int32_t afterOne[kOscillators] = {1, 2, 2, 1, 2, 1, 2, 1};
  for (int i = 0; i < kOscillators; ++i) EXPECT_EQ(oscillatorCounters[i], afterOne[i]) << i;

  struct Case {
    const char* name;
    int32_t counters[kOscillators];
    const OffsetAmplitudes* amplitudes;
    int32_t x[kLayerOffsets], y[kLayerOffsets];
  } cases[] = {
      {"head at rest", {0, 0, 0, 0, 0, 0, 0, 0}, &kHeadAmplitudes, {156, 156, 156, 156}, {136, 146, 106, 136}},
      {"sphere at rest", {0, 0, 0, 0, 0, 0, 0, 0}, &kSphereAmplitudes, {160, 160, 160, 160}, {170, 150, 130, 180}},
      // sin 90 = 1, cos 90 = 0 (a hair below or above zero is cut to the centre).
      {"head at 90", {90, 90, 90, 90, 90, 90, 90, 90}, &kHeadAmplitudes, {226, 216, 226, 246}, {96, 96, 96, 96}},
      // sin 270 = -1 with the cut toward zero; cos 180 = -1.
      {"sphere at 270 and 180", {270, 180, 270, 180, 270, 180, 270, 180}, &kSphereAmplitudes,
       {140, 140, 150, 120}, {70, 90, 110, 60}},
      // 70 sin 30 = 35 exactly; 40 cos 60 = 20.
      {"head at 30 and 60", {30, 60, 30, 60, 30, 60, 30, 60}, &kHeadAmplitudes, {191, 186, 191, 201},
       {116, 121, 101, 116}},
      // Counters are never wrapped: 390 degrees is 30.
      {"past a turn", {390, 420, 390, 420, 390, 420, 390, 420}, &kHeadAmplitudes, {191, 186, 191, 201},
       {116, 121, 101, 116}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters are globals read by computeOffsets, which writes its results into layerOffsetX
    // and layerOffsetY.
    for (int i = 0; i < kOscillators; ++i) oscillatorCounters[i] = c.counters[i];
    computeOffsets(*c.amplitudes);
    for (int k = 0; k < kLayerOffsets; ++k) {
      EXPECT_EQ(layerOffsetX[k], c.x[k]) << "x" << k + 1;
      EXPECT_EQ(layerOffsetY[k], c.y[k]) << "y" << k + 1;
    }
  }
}

TEST_F(Displacement, MapFromTwoPackedPictures) {
  test::TempDir dir;
  std::vector<uint8_t> u(kMapEntries), v(kMapEntries), palette(768, 9);
  for (int i = 0; i < kMapEntries; ++i) {
    u[i] = static_cast<uint8_t>(i);
    // u holds the index modulo 256 and v the row (i / 512) cut to 8 bits, so each entry tells
    // where it came from.
    v[i] = static_cast<uint8_t>(i / 512);
  }
  writeVpkFile((dir / "x8.vpk").string(), packVpk8(u.data(), kMapEntries, palette.data(), 512, 512), VpkCompression::Gzip);
  writeVpkFile((dir / "y8.vpk").string(), packVpk8(v.data(), kMapEntries, palette.data(), 512, 512), VpkCompression::Gzip);
  // The returned map is released with std::free below, so the caller owns it.
  DisplacementEntry* map = buildDisplacementMap((dir / "x8.vpk").string(), (dir / "y8.vpk").string(), "sphere_table1");
  // Stored transposed: row r, column c at c * 512 + r.
  EXPECT_EQ(map[0], 0u);
  // Row 1, column 1 is picture index 513, giving u = 513 mod 256 = 1 and v = 1. An entry reads as
  // u + 256 v.
  EXPECT_EQ(map[513], 1u + 1u * 256);
  EXPECT_EQ(map[2 * kMapSide + 1], 2u + 1u * 256);   // row 1, column 2: u = 514 mod 256
  EXPECT_EQ(map[1 * kMapSide + 2], 1u + 2u * 256);   // row 2, column 1: u = 1025 mod 256
  // For the last entry, u = 262143 mod 256 = 255 and v = 511 cut to 8 bits = 255.
  EXPECT_EQ(map[kMapEntries - 1], 255u + 255u * 256);
  std::free(map);

  try {
    buildDisplacementMap((dir / "x8.vpk").string(), (dir / "none.vpk").string(), "tete_table1");
    // Reached only if the missing second file throws nothing.
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    // The message is compared in full, including the file path, the loader name and the trailing
    // newline.
    EXPECT_EQ(e.message, "Can't open file : " + (dir / "none.vpk").string() + " in vrk_loadPackedRaw_8bpp\n");
  }
}

}  // namespace
}  // namespace vrk
