// The window's widening of 16-bit frames to XRGB8888: every 16-bit value in both formats,
// against SDL's own conversion (what the window showed before) and the fast path against the
// plain one at every length and alignment of a row's tail.
#include <SDL.h>
#include <gtest/gtest.h>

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

struct Format {
  int bpp;
  Uint32 sdl;
};
constexpr Format kFormats[] = {{15, SDL_PIXELFORMAT_RGB555}, {16, SDL_PIXELFORMAT_RGB565}};

TEST(FrameExpand, EveryValueAsSdlConvertsIt) {
  const std::vector<uint16_t> values = everyValue();
  for (const Format& f : kFormats) {
    std::vector<uint32_t> ours(values.size()), sdl(values.size());
    expandFrame(values.data(), ours.data(), values.size(), f.bpp);
    ASSERT_EQ(SDL_ConvertPixels(256, 256, f.sdl, values.data(), 512, SDL_PIXELFORMAT_ARGB8888, sdl.data(), 1024), 0)
        << SDL_GetError();
    for (size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(ours[i], sdl[i]) << "bpp " << f.bpp << " value " << i;
    }
  }
}

TEST(FrameExpand, FastEqualsPlainAtEveryLengthAndStart) {
  const std::vector<uint16_t> values = everyValue();
  for (const Format& f : kFormats) {
    for (size_t start = 0; start < 3; ++start) {
      for (size_t count = 0; count < 40; ++count) {
        std::vector<uint32_t> fast(count + 1, 7), plain(count + 1, 7);
        const uint16_t* source = values.data() + 40503 + start;
        expandFrame(source, fast.data(), count, f.bpp);
        expandFramePlain(source, plain.data(), count, f.bpp);
        ASSERT_EQ(fast, plain) << "bpp " << f.bpp << " start " << start << " count " << count;
      }
    }
  }
}

}  // namespace
}  // namespace vrk
