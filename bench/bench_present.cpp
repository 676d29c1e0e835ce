// What showing a frame in the window costs: the SDL display's present() (the frame widened
// into a texture the renderer takes as it is, scaled by the renderer) beside SDL converting
// a texture of the frame's own 16-bit format, at 1x and 5x frames in a 1600x1200 window.
// Runs on SDL's offscreen video driver with the software renderer unless SDL_VIDEODRIVER
// and SDL_RENDER_DRIVER say otherwise (e.g. SDL_RENDER_DRIVER=opengl under a display).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/constants.h"
#include "platform/frame_expand.h"
#include "platform/sdl_backends.h"

namespace vrk {
namespace {

constexpr int kWindowScale = 5;

std::vector<uint16_t> patternFrame(int scale) {
  std::vector<uint16_t> frame(static_cast<size_t>(kScreenWidth * scale) * kScreenHeight * scale);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>((i * 2654435761u >> 17) & 0x7FFF);
  return frame;
}

void useOffscreenSoftware() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
}

// The window's present() for a frame N times 320x240 (the argument).
void BM_PresentWindow(benchmark::State& state) {
  useOffscreenSoftware();
  const int scale = static_cast<int>(state.range(0));
  std::string error;
  std::unique_ptr<Display> display = createSdlDisplay(kWindowScale, false, false, error);
  if (!display) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<uint16_t> frame = patternFrame(scale);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  display->setMode(kScreenWidth, kScreenHeight, 15);
  for (auto _ : state) display->present(bytes, kScreenWidth * scale, kScreenHeight * scale, 15);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentWindow)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The same frames through a streaming texture of the frame's own format (RGB555), which SDL
// converts while it scales or uploads: how the window showed frames before.
void BM_PresentSdlConverts(benchmark::State& state) {
  useOffscreenSoftware();
  const int scale = static_cast<int>(state.range(0));
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kScreenWidth * kWindowScale, kScreenHeight * kWindowScale, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB555, SDL_TEXTUREACCESS_STREAMING, width, height)
               : nullptr;
  if (!texture) {
    state.SkipWithError(SDL_GetError());
  } else {
    SDL_RenderSetLogicalSize(renderer, width, height);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    const std::vector<uint16_t> frame = patternFrame(scale);
    for (auto _ : state) {
      SDL_UpdateTexture(texture, nullptr, frame.data(), width * 2);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    state.SetItemsProcessed(state.iterations());
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentSdlConverts)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The widening pass alone over a 5x frame.
void BM_ExpandFrame(benchmark::State& state) {
  const std::vector<uint16_t> frame = patternFrame(5);
  std::vector<uint32_t> wide(frame.size());
  for (auto _ : state) {
    expandFrame(frame.data(), wide.data(), frame.size(), 15);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()) * 2);
}
BENCHMARK(BM_ExpandFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrk
