// Logos and title dissolve: the dissolve's direction and timing on the data set's mask,
// the phases ended by keys, rows and Escape, and what the logo phase shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/mixing.h"
#include "parts/logos.h"
#include "parts/part_framework.h"
#include "parts/part_fixture.h"
#include "parts/show_parts.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using test::kScreenPixels;

// Largest channel difference between two 15-bit pictures, over the pixels whose mask
// byte (when a mask is given) is below 255.
int channelDistance(const uint16_t* a, const uint16_t* b, const uint8_t* mask = nullptr) {
  int worst = 0;
  for (int i = 0; i < kScreenPixels; ++i) {
    if (mask && mask[i] == 255) continue;
    for (int shift = 0; shift <= 10; shift += 5) {
      const int d = std::abs(((a[i] >> shift) & 31) - ((b[i] >> shift) & 31));
      if (d > worst) worst = d;
    }
  }
  return worst;
}

class LogosTest : public test::PicturePartTest {
 protected:
  void load(int escapeAfterFrames = -1, int keptFrames = 0) {
    startEngine(1, escapeAfterFrames, keptFrames);
    loadLogos();
  }
};

TEST_F(LogosTest, DissolveGoesFromTheFirstTitleToTheSecondInMaskOrder) {
  load();
  std::vector<uint8_t> mask(logosPart.logoMask, logosPart.logoMask + kScreenPixels);
  // The brightest and the darkest mask pixel below 255.
  int early = -1, late = -1;
  for (int i = 0; i < kScreenPixels; ++i) {
    if (mask[i] == 255) continue;
    if (early < 0 || mask[i] > mask[early]) early = i;
    if (late < 0 || mask[i] < mask[late]) late = i;
  }
  ASSERT_GE(early, 0);
  ASSERT_LT(mask[late], mask[early]);
  const int lateStart = (255 - mask[late] + 11) / 12;  // the call in which it reaches 255
  drawLogoDissolveFrame();
  // Pixels that have not started show the first title (x 255 / 256 loses at most a step).
  EXPECT_LE(channelDistance(backBuffer, logosPart.logoTitle1, mask.data()), 1);
  int earlyMoved = 0, lateMoved = 0;
  for (int call = 2; call <= lateStart + 22; ++call) {
    drawLogoDissolveFrame();
    if (!earlyMoved && dissolveProgress[early] > 0) earlyMoved = call;
    if (!lateMoved && dissolveProgress[late] > 0) lateMoved = call;
  }
  EXPECT_LT(earlyMoved, lateMoved);
  EXPECT_EQ(lateMoved, lateStart + 1);
  EXPECT_LE(channelDistance(backBuffer, logosPart.logoTitle2), 1);
  for (int i = 0; i < kScreenPixels; ++i) ASSERT_EQ(dissolveProgress[i], 255) << i;
}

TEST_F(LogosTest, LogoPhaseShowsTheFirst200RowsOverBlack) {
  // The opening white fade (speed 4) has run out after 128 ticks.
  load(140, 0);
  runLogos();
  const std::vector<uint8_t>& frame = display_->lastFrame();
  EXPECT_EQ(std::memcmp(frame.data(), logosPart.logoPicture, 200 * 320 * 2), 0);
  for (size_t i = 200 * 320 * 2; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0) << i;
  EXPECT_LT(musicRow, 120u);
  EXPECT_FALSE(fadeRunning(Fade::InFromBlack));  // the title phase never began
}

TEST_F(LogosTest, KeysRowsAndEscapeEndThePhases) {
  struct Case {
    const char* name;
    bool q, w, escape;
    uint32_t position;   // the play status before the run (the skipped phases never poll)
    int escapeAfter;     // frames after which Escape goes down (during the next frame), -1: never
    int frames;          // presented
    bool titleFade;      // the fade in from black of the title phase was started
    bool dissolved;      // the mask moved
  } cases[] = {
      {"escape", false, false, true, 0, -1, 0, false, false},
      {"Q: straight to the title", true, false, false, 0, 3, 4, true, false},
      {"Q and W: straight to the dissolve", true, true, false, 0, 3, 4, true, true},
      {"music past position 0: no dissolve", true, true, false, 1, -1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetLogos();
    load(c.escapeAfter);
    const std::vector<uint8_t> mask(logosPart.logoMask, logosPart.logoMask + kScreenPixels);
    keyState[kKeyQ] = c.q;
    keyState[kKeyW] = c.w;
    keyState[kKeyEscape] = c.escape;
    musicPosition = c.position;
    runLogos();
    EXPECT_EQ(display_->presentedFrames(), c.frames);
    EXPECT_EQ(fadeRunning(Fade::InFromWhite), true);  // the opening fade from white always starts
    EXPECT_EQ(fadeRunning(Fade::InFromBlack), c.titleFade);
    EXPECT_EQ(std::memcmp(mask.data(), logosPart.logoMask, kScreenPixels) != 0, c.dissolved);
  }
}

TEST_F(LogosTest, PicturesConvertedTo32Bits) {
  load();
  for (int i = 0; i < kScreenPixels; i += 97) {
    SCOPED_TRACE(i);
    const uint16_t p = logosPart.logoTitle1[i];
    EXPECT_EQ(logosPart.logoTarvidel_32[4 * i + 0], (p & 31) << 3);
    EXPECT_EQ(logosPart.logoTarvidel_32[4 * i + 2], ((p >> 10) & 31) << 3);
    EXPECT_EQ(logosPart.logoVemo_32[4 * i + 1], ((logosPart.logoTitle2[i] >> 5) & 31) << 3);
  }
}

}  // namespace
}  // namespace vrk
