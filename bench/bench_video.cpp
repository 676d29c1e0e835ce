// Whole-screen costs of the per-frame video work: presentation, fades, additive blend.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/constants.h"
#include "core/timer.h"
#include "platform/platform.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

constexpr int kPixels = kScreenWidth * kScreenHeight;

void fillPattern(uint16_t* pixels, int count) {
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 17);
}

// The copy to the linear frame buffer: a block copy at 15 bits, a conversion at 16.
void BM_CopyBackBufferToScreen(benchmark::State& state) {
  resetFramebuffer();
  setScreenValues(kScreenWidth, kScreenHeight, static_cast<int>(state.range(0)));
  fillPattern(backBuffer, kPixels);
  std::vector<uint8_t> screen(kPixels * 2);
  screenPointer = screen.data();
  for (auto _ : state) {
    copyBackBufferToScreen();
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
  resetFramebuffer();
}
BENCHMARK(BM_CopyBackBufferToScreen)->Arg(15)->Arg(16);

// presentFrame with the headless display (copy, conversion and the display's copy).
void BM_PresentFrameHeadless(benchmark::State& state) {
  resetPlatform();
  resetFramebuffer();
  setScreenValues(kScreenWidth, kScreenHeight, 16);
  fillPattern(backBuffer, kPixels);
  std::vector<uint8_t> screen(kPixels * 2);
  screenPointer = screen.data();
  for (auto _ : state) presentFrame();
  resetFramebuffer();
  resetPlatform();
}
BENCHMARK(BM_PresentFrameHeadless);

// One running fade channel over the whole back buffer.
void BM_ApplyFades(benchmark::State& state) {
  resetFramebuffer();
  setScreenValues(kScreenWidth, kScreenHeight, 15);
  initFades();
  fillPattern(backBuffer, kPixels);
  fadeOutToBlack(1000000);  // stays at level 31: the cost of one channel per frame
  for (auto _ : state) {
    applyFades();
    benchmark::DoNotOptimize(backBuffer);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
  resetFades();
  resetFramebuffer();
}
BENCHMARK(BM_ApplyFades);

void BM_AdditiveSpanFullScreen(benchmark::State& state) {
  std::vector<uint16_t> destination(kPixels), source(kPixels);
  fillPattern(destination.data(), kPixels);
  fillPattern(source.data(), kPixels);
  for (auto _ : state) {
    additiveSpan(destination.data(), source.data(), kPixels);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_AdditiveSpanFullScreen);

}  // namespace
}  // namespace vrk
