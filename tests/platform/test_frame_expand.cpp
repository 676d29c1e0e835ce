// The window's widening of 16-bit frames to XRGB8888: every RGB555 value against SDL's own
// conversion (what the window showed before), RGB565's channel ends, and the fast path
// against the plain one at every length and alignment of a row's tail.
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <numeric>
#include <vector>

#include "platform/frame_expand.h"

namespace vrk {
namespace {

std::vector<uint16_t> everyValue() {
  std::vector<uint16_t> values(65536);
  std::iota(values.begin(), values.end(), uint16_t{0});
  return values;
}

// The show's frames are RGB555: every value as SDL converts it. (For RGB565 SDL's own
// table puts some greens one level off v x 255 / 63; that format is checked by its formula.)
TEST(FrameExpand, EveryValueAsSdlConvertsIt) {
  const std::vector<uint16_t> values = everyValue();
  std::vector<uint32_t> ours(values.size()), sdl(values.size());
  expandFrame(values.data(), ours.data(), values.size(), 15);
  ASSERT_EQ(SDL_ConvertPixels(256, 256, SDL_PIXELFORMAT_RGB555, values.data(), 512, SDL_PIXELFORMAT_ARGB8888,
                              sdl.data(), 1024),
            0)
      << SDL_GetError();
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(ours[i], sdl[i]) << "value " << i;
}

TEST(FrameExpand, Rgb565ChannelsSpanTheirRange) {
  struct Case {
    uint16_t pixel;
    uint32_t wide;
  } cases[] = {
      {0x0000, 0xFF000000}, {0xFFFF, 0xFFFFFFFF}, {0xF800, 0xFFFF0000}, {0x07E0, 0xFF00FF00},
      {0x001F, 0xFF0000FF}, {0x02A0, 0xFF005500},  // green 21 of 63: 85
      {0x0020, 0xFF000400},                         // green 1 of 63: 4
  };
  for (const Case& c : cases) {
    uint32_t wide = 0;
    expandFrame(&c.pixel, &wide, 1, 16);
    EXPECT_EQ(wide, c.wide) << std::hex << c.pixel;
  }
}

TEST(FrameExpand, FastEqualsPlainAtEveryLengthAndStart) {
  const std::vector<uint16_t> values = everyValue();
  for (int bpp : {15, 16}) {
    for (size_t start = 0; start < 3; ++start) {
      for (size_t count = 0; count < 40; ++count) {
        std::vector<uint32_t> fast(count + 1, 7), plain(count + 1, 7);
        const uint16_t* source = values.data() + 40503 + start;
        expandFrame(source, fast.data(), count, bpp);
        expandFramePlain(source, plain.data(), count, bpp);
        ASSERT_EQ(fast, plain) << "bpp " << bpp << " start " << start << " count " << count;
      }
    }
  }
}

}  // namespace
}  // namespace vrk
