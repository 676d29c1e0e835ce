// Mixing tables and effects: cross-fade ends, dissolve timing, twirl bend, half blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/errors.h"
#include "effects/effect_tables.h"
#include "effects/fpu_math.h"
#include "effects/mixing.h"
#include "effects/twirl_scaled.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

class Mixing : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMixingTables();
    resetFramebuffer();
    setScreenValues(320, 240, 15);
    initEffectTables();
  }
  void TearDown() override {
    resetMixingTables();
    resetFramebuffer();
  }
  static constexpr int kPixels = 320 * 240;
};

std::vector<uint8_t> flat32(int pixels, uint8_t value) {
  std::vector<uint8_t> picture(pixels * 4, value);
  for (int i = 0; i < pixels; ++i) picture[i * 4 + 3] = 0;
  return picture;
}

TEST_F(Mixing, TablesHoldTheirDefinitions) {
  EXPECT_EQ(transparencyTable[255 * 256 + 255], 254);
  EXPECT_EQ(transparencyTable[128 * 256 + 2], 1);
  EXPECT_EQ(transparencyTable[0 * 256 + 200], 0);
  EXPECT_EQ(saturationTable[255], 255);
  EXPECT_EQ(saturationTable[256], 255);
  EXPECT_EQ(saturationTable[511], 255);
  EXPECT_EQ(saturationTable[17], 17);
  EXPECT_EQ(dissolveProgressSize, static_cast<size_t>(kPixels));
  EXPECT_EQ(twirlAngleRows[0], 0);
  EXPECT_EQ(twirlAngleRows[361], 256);
  EXPECT_EQ(twirlAngleRows[1439], 359 * 256);
  // Polar entries around the centre (160, 120): radius and angle in whole degrees.
  struct Polar {
    int x, y, radius, angle;
  } polar[] = {{160, 120, 0, 0}, {161, 120, 1, 0}, {160, 121, 1, 90}, {159, 120, 1, 180},
               {160, 119, 1, 270}, {163, 124, 5, 53}, {0, 0, 200, 217}};
  for (const Polar& p : polar) {
    const int i = p.y * 320 + p.x;
    EXPECT_EQ(twirlPolar[2 * i], p.radius) << p.x << "," << p.y;
    EXPECT_EQ(twirlPolar[2 * i + 1], p.angle) << p.x << "," << p.y;
  }
  // Offsets: distance 200 straight up wraps from the top to row 160.
  EXPECT_EQ(twirlOffsets[270 * 256 + 200], 160 * 320 + 160);
  EXPECT_EQ(twirlOffsets[0 * 256 + 10], 120 * 320 + 170);
}

TEST_F(Mixing, CrossFadeEnds) {
  struct Case {
    const char* name;
    uint8_t a, b;
    int weight;
    uint8_t expected;
  } cases[] = {
      {"black pictures", 0, 0, 255, 0},
      {"white A at full weight", 255, 0, 255, 254},  // 255 x 255 / 256
      {"B at weight 0", 255, 100, 0, 99},             // 100 x 255 / 256
      {"half way", 200, 100, 128, 149},               // 200 x 128 / 256 + 100 x 127 / 256
      {"weight held at 255", 255, 0, 256, 254},
      {"weight held at 0", 0, 100, -3, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> a = flat32(4, c.a), b = flat32(4, c.b);
    std::vector<uint8_t> out(16, 0xEE);
    crossFade32(a.data(), b.data(), out.data(), c.weight, 4, transparencyTable);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], (i % 4 == 3) ? 0 : c.expected) << i;
  }
}

TEST_F(Mixing, DissolveTiming) {
  constexpr int kCount = 3;
  const std::vector<uint8_t> a = flat32(kCount, 240), b = flat32(kCount, 16);
  const uint8_t bShown = 15;   // 16 x 255 / 256
  const uint8_t aShown = 239;  // 240 x 255 / 256
  struct Case {
    const char* name;
    uint8_t mask;
    int callsShowingB;  // calls whose output is still B
    int callsToA;       // calls until the output is A
  } cases[] = {
      {"mask 255 starts at once", 255, 0, 22},
      // Mask 0 reaches 255 in call 22; the progress rises from call 23 and takes 22 calls.
      {"mask 0 waits 22 calls", 0, 22, 44},
      // Mask 243 reaches 255 in call 1.
      {"mask 243", 243, 1, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InitializeMaskTransparence(kPixels);  // progress back to 0
    std::vector<uint8_t> mask(kCount, c.mask);
    std::vector<uint8_t> out(kCount * 4);
    for (int call = 1; call <= c.callsToA; ++call) {
      maskedDissolve32(a.data(), b.data(), mask.data(), out.data(), kCount);
      if (call <= c.callsShowingB) {
        ASSERT_EQ(out[0], bShown) << "call " << call;
      } else if (call < c.callsToA) {
        ASSERT_NE(out[0], aShown) << "call " << call;
        ASSERT_NE(out[0], bShown) << "call " << call;
      }
    }
    EXPECT_EQ(out[0], aShown);
    EXPECT_EQ(out[5], aShown);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(mask[0], 255);
  }
  std::vector<uint8_t> mask(kPixels + 1), out((kPixels + 1) * 4);
  const std::vector<uint8_t> big = flat32(kPixels + 1, 0);
  EXPECT_THROW(maskedDissolve32(big.data(), big.data(), mask.data(), out.data(), kPixels + 1), FatalError);
}

TEST_F(Mixing, TwirlBendAndResampling) {
  EXPECT_EQ(twirlBend[0], 64);    // the centre turns by 64 degrees at phase 0
  EXPECT_EQ(twirlBend[90], 0);    // radius 90 not at all
  EXPECT_EQ(twirlBend[270], 128);
  EXPECT_EQ(twirlBend[823], 2);   // 64 - trunc(64 sin 103)
  for (int j = 824; j < kTwirlBendEntries; ++j) ASSERT_EQ(twirlBend[j], 0) << j;

  std::vector<uint16_t> source(kPixels), out(kPixels, 0xFFFF);
  for (int i = 0; i < kPixels; ++i) source[i] = static_cast<uint16_t>(i & 0x7FFF);
  auto at = [](int x, int y) { return y * 320 + x; };

  twirl15(out.data(), source.data(), twirlPolar, 0, kPixels);
  // Radius 90 on the axis: no turn, the pixel itself.
  EXPECT_EQ(out[at(250, 120)], source[at(250, 120)]);
  // Radius 50 on the axis turns by 64 - trunc(64 sin 50) = 15 degrees: (48, 12) from the centre.
  EXPECT_EQ(out[at(210, 120)], source[at(208, 132)]);

  // Phase 823: every pixel beyond the centre is only resampled through the polar tables.
  twirl15(out.data(), source.data(), twirlPolar, 823, kPixels);
  EXPECT_EQ(out[at(200, 120)], source[at(200, 120)]);
  EXPECT_EQ(out[at(160, 20)], source[at(160, 20)]);
  // The pixel at (163, 124) has radius 5 and angle 53: (trunc(5 cos 53), trunc(5 sin 53)) = (3, 3).
  EXPECT_EQ(out[at(163, 124)], source[at(163, 123)]);

  // Phases outside the table behave as the last entries: no turn.
  std::vector<uint16_t> far(kPixels);
  twirl15(far.data(), source.data(), twirlPolar, 5000, kPixels);
  EXPECT_EQ(far[at(210, 120)], source[at(210, 120)]);
}

// The large frame's twirl: at scale 1 the pixels of twirl15; at scale 2 each pixel turned by
// the bend at its 320x240 distance and sampled at its own distance, worked out here from the
// polar place and the offsets of the tables' definition.
TEST_F(Mixing, ScaledTwirlAgreesWithTheDefinition) {
  constexpr int kPhases[] = {-3, 0, 90, 411, 823, 1023, 5000};
  std::vector<uint16_t> source(kPixels * 4), scaled(kPixels * 4), direct(kPixels);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & 0x7FFF);

  buildScaledTwirl(320, 240, 1);
  for (int phase : kPhases) {
    twirlScaled(scaled.data(), source.data(), phase);
    twirl15(direct.data(), source.data(), twirlPolar, phase, kPixels);
    ASSERT_TRUE(std::equal(direct.begin(), direct.end(), scaled.begin())) << "phase " << phase;
  }

  constexpr int kWidth = 640, kHeight = 480, kRadii = 2 * kTwirlRadii;
  buildScaledTwirl(kWidth, kHeight, 2);
  for (int phase : kPhases) {
    twirlScaled(scaled.data(), source.data(), phase);
    const int start = phase < 0 ? 0 : (phase > kTwirlBendEntries - 1 ? kTwirlBendEntries - 1 : phase);
    for (int y = 0; y < kHeight; y += 7) {
      for (int x = 0; x < kWidth; x += 5) {
        const TwirlPolar place = twirlPolarOf(x - kWidth / 2, y - kHeight / 2);
        const int bendAt = std::min(start + place.distance / 2, kTwirlBendEntries - 1);
        const int angle = (place.angle + twirlBend[bendAt]) % kTwirlAngles;
        const int k = std::min(place.distance, kRadii - 1);
        const int sy = static_cast<int>(scaledSinDegrees(static_cast<float>(k), static_cast<float>(angle)));
        const int sx = static_cast<int>(scaledCosDegrees(static_cast<float>(k), static_cast<float>(angle)));
        const int e = kWidth * kHeight;
        const int offset = ((kWidth * sy + sx + e / 2 + kWidth / 2 + e) % e + e) % e;
        ASSERT_EQ(scaled[y * kWidth + x], source[offset]) << "phase " << phase << " at " << x << "," << y;
      }
    }
  }
  resetScaledTwirl();
}

TEST_F(Mixing, HalfBlendAndConversions) {
  const std::array<uint16_t, 5> a = {0x7FFF, 0x7C00, 0x0421, 0x1234, 0x8001};
  const std::array<uint16_t, 5> b = {0x7FFF, 0x0000, 0x0000, 0x1234, 0x0003};
  std::array<uint16_t, 5> out{};
  halfBlend15(a.data(), b.data(), out.data(), 5);  // odd count: the last pixel on its own
  EXPECT_EQ(out[0], 0x7BDE);  // with itself: lowest bit of each channel cleared
  EXPECT_EQ(out[1], 0x3C00);
  EXPECT_EQ(out[2], 0x0000);
  EXPECT_EQ(out[3], 0x1234 & 0x7BDE);
  EXPECT_EQ(out[4], 0x0001);  // bit 15 carries no colour
  std::array<uint16_t, 5> inPlace = a;
  halfBlend15(inPlace.data(), b.data(), inPlace.data(), 5);
  EXPECT_EQ(inPlace, out);

  std::array<uint8_t, 20> wide{};
  convert15To32(a.data(), wide.data(), 5);
  EXPECT_EQ(wide[0], 248);  // blue
  EXPECT_EQ(wide[4 + 2], 248);  // red of 0x7C00
  EXPECT_EQ(wide[4 + 1], 0);
  EXPECT_EQ(wide[3], 0);
  std::array<uint16_t, 5> back{};
  convert32To15(wide.data(), back.data(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back[i], a[i] & 0x7FFF) << i;
}

}  // namespace
}  // namespace vrk
