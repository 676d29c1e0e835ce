// The fast blend and fade kernels against their plain references on random pixels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel_sets.h"
#include "runtime/engine_fixture.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/pixel_kernels.h"

namespace vrk {
namespace {

// Every length up to 40 and longer runs, at every start alignment, bit 15 set or not, with
// each kernel set.
TEST(PixelKernels, AdditiveSpanMatchesThePlainLoop) {
  std::mt19937 rng(2024);
  std::vector<uint16_t> source(1100), fast(1100), plain(1100);
  for (const KernelSet set : test::kernelSetsHere()) {
    SCOPED_TRACE(kernelSetName(set));
    const test::KernelSetInUse inUse(set);
    for (int round = 0; round < 600; ++round) {
      const int offset = round % 8;
      const int count = round < 320 ? round / 8 : static_cast<int>(rng() % 1000);
      for (int i = 0; i < 1100; ++i) {
        source[i] = static_cast<uint16_t>(rng());
        fast[i] = plain[i] = static_cast<uint16_t>(rng());
      }
      additiveSpan(fast.data() + offset, source.data() + (round / 8) % 8, count);
      additiveSpanPlain(plain.data() + offset, source.data() + (round / 8) % 8, count);
      ASSERT_EQ(fast, plain) << "round " << round << " count " << count;
    }
  }
}

class FadeKernels : public test::EngineFixture {};

TEST_F(FadeKernels, CombinedTablesMatchTheThreeChannelLookUps) {
  std::vector<uint16_t> pixels(65536), fast, plain;
  for (int p = 0; p < 65536; ++p) pixels[p] = static_cast<uint16_t>(p);
  for (int level = 0; level < kFadeLevels; ++level) {
    SCOPED_TRACE(level);
    fast = plain = pixels;
    darkenPixels(fast.data(), 65536, level);
    remapPixelsPlain(plain.data(), 65536, level, darkenTable);
    ASSERT_EQ(fast, plain);
    fast = plain = pixels;
    whitenPixels(fast.data(), 65536, level);
    remapPixelsPlain(plain.data(), 65536, level, whitenTable);
    ASSERT_EQ(fast, plain);
  }
}

}  // namespace
}  // namespace vrk
