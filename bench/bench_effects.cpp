// Full-screen 2D effects at 320x240: time per frame of each effect.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/constants.h"
#include "effects/block_mapper.h"
#include "effects/displacement.h"
#include "effects/effect_tables.h"
#include "effects/mixing.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace {

// Pixels in one frame: at 320x240 that is 76800, and the 32-bit pictures below take four bytes per
// pixel.
constexpr int kPixels = vrk::kScreenWidth * vrk::kScreenHeight;

// Screen, tables and effect data shared by all cases, built once.
struct EffectBench {
  // Texture bytes for every tunnel frame, filled with vrk::rand output; the tunnel, the sphere and
  // the block mapper all read this one buffer.
  std::vector<uint8_t> texture = std::vector<uint8_t>(vrk::kTunnelTextureFrames * vrk::kRawTextureBytes);
  std::vector<uint16_t> clut = std::vector<uint16_t>(vrk::kColorTableEntries);
  std::vector<vrk::BlockNode> grid = std::vector<vrk::BlockNode>(vrk::kGridNodes);
  // Two camera records and two light records, matching the counts of 2 given to the tunnel and
  // sphere in the constructor.
  std::vector<float> camera = std::vector<float>(2 * vrk::kCameraRecordFloats);
  std::vector<float> lights = std::vector<float>(2 * vrk::kLightRecordFloats);
  std::vector<uint8_t> picA = std::vector<uint8_t>(kPixels * 4), picB = std::vector<uint8_t>(kPixels * 4);
  std::vector<uint8_t> picOut = std::vector<uint8_t>(kPixels * 4), mask = std::vector<uint8_t>(kPixels);
  // source256 has 65536 entries, so any 16-bit index into it stays in range.
  std::vector<uint16_t> work = std::vector<uint16_t>(kPixels), source256 = std::vector<uint16_t>(65536);
  std::vector<uint8_t> noiseSpecks = std::vector<uint8_t>(kPixels);
  std::vector<uint16_t> noiseGrey = std::vector<uint16_t>(kPixels);
  std::vector<vrk::DisplacementEntry> maps[3];

  // Fills every buffer with vrk::rand output, then points the effects' global inputs at these
  // vectors; they keep their size afterwards, so the pointers stay valid while the static instance
  // lives.
  EffectBench() {
    vrk::setScreenValues(vrk::kScreenWidth, vrk::kScreenHeight, 15);
    vrk::initEffectTables();
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(vrk::rand());
    for (size_t i = 0; i < clut.size(); ++i) clut[i] = static_cast<uint16_t>(vrk::rand());
    for (int x = 0; x < vrk::kGridColumns; ++x) {
      for (int y = 0; y < vrk::kGridRows; ++y) {
        // Each node gets values linear in its column and row, e.g. x = 2, y = 3 gives {3270, 5020,
        // 31868}.
        grid[vrk::gridIndex(x, y)] = {x * 1500 + y * 90, y * 1700 - x * 40, 128 * 256 - y * 300};
      }
    }
    const float cam[vrk::kCameraRecordFloats] = {3, -100, 2, 20, -1100, -15, 10};
    const float lamp[3] = {200, -300, 40};
    for (int r = 0; r < 2; ++r) {
      // Each record gets the same seven camera floats; the lamp goes into four 3-float slots per
      // light record at offsets 0, 3, 6 and 9, so a light record must hold at least 12 floats.
      std::memcpy(&camera[r * vrk::kCameraRecordFloats], cam, sizeof cam);
      for (int k = 0; k < 4; ++k) std::memcpy(&lights[r * vrk::kLightRecordFloats + k * 3], lamp, sizeof lamp);
    }
    vrk::tunnelTextures = texture.data();
    vrk::tunnelColorTable = clut.data();
    vrk::tunnelCamera = camera.data();
    vrk::tunnelLights = lights.data();
    vrk::tunnelCameraCount = vrk::tunnelLightCount = 2;
    vrk::sphereTexture = texture.data();
    vrk::sphereColorTable = clut.data();
    vrk::sphereCamera = camera.data();
    vrk::sphereRecordCount = 2;
    for (int i = 0; i < kPixels * 4; ++i) {
      picA[i] = static_cast<uint8_t>(vrk::rand());
      picB[i] = static_cast<uint8_t>(vrk::rand());
    }
    for (int i = 0; i < kPixels; ++i) work[i] = static_cast<uint16_t>(vrk::rand());
    for (int i = 0; i < 65536; ++i) source256[i] = static_cast<uint16_t>(vrk::rand());
    for (auto& map : maps) {
      map.resize(vrk::kMapEntries);
      for (vrk::DisplacementEntry& entry : map) entry = static_cast<vrk::DisplacementEntry>(vrk::rand());
    }
    vrk::noiseBytes = noiseSpecks.data();
    vrk::noisePixels = noiseGrey.data();
    // The noise pass writes straight into the back buffer.
    vrk::noiseTarget = vrk::backBuffer;
  }
};

// Built on the first call, inside whichever benchmark runs first but before its timed loop, so
// setup is not timed.
EffectBench& bench() {
  static EffectBench instance;
  return instance;
}

void BM_BlockMapper(benchmark::State& state) {
  EffectBench& b = bench();
  for (auto _ : state) {
    vrk::drawBlockGrid(b.grid.data(), vrk::backBuffer, vrk::kScreenWidth, b.clut.data(), b.texture.data());
    // ClobberMemory after each frame keeps the compiler from dropping the writes to the back
    // buffer as unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlockMapper);

void BM_Tunnel(benchmark::State& state) {
  bench();
  int frame = 0;
  for (auto _ : state) {
    // The first argument cycles 0, 1 and the second 0 to 3, so successive iterations vary their
    // inputs.
    vrk::renderTunnel(frame & 1, frame & 3);
    ++frame;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Tunnel);

void BM_Sphere(benchmark::State& state) {
  bench();
  int frame = 0;
  for (auto _ : state) {
    vrk::renderSphere(frame++ & 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sphere);

void BM_CrossFade(benchmark::State& state) {
  EffectBench& b = bench();
  int weight = 0;
  for (auto _ : state) {
    // The blend weight steps through 0 to 255 and wraps, so every weight is timed in turn.
    vrk::crossFade32(b.picA.data(), b.picB.data(), b.picOut.data(), weight++ & 255, kPixels, vrk::transparencyTable);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CrossFade);

void BM_Dissolve(benchmark::State& state) {
  EffectBench& b = bench();
  // Every call makes the same three passes whatever the state, so the dissolve is simply
  // run on; the mask starts spread over all start times.
  for (int i = 0; i < kPixels; ++i) b.mask[i] = static_cast<uint8_t>(i * 13);
  // Zeroes one progress byte per pixel; the mask values above wrap at 256, e.g. pixel 20 gets 260
  // mod 256 = 4.
  std::memset(vrk::dissolveProgress, 0, kPixels);
  for (auto _ : state) {
    vrk::maskedDissolve32(b.picA.data(), b.picB.data(), b.mask.data(), b.picOut.data(), kPixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Dissolve);

void BM_Twirl(benchmark::State& state) {
  EffectBench& b = bench();
  int phase = 0;
  for (auto _ : state) {
    vrk::twirl15(b.work.data(), vrk::backBuffer, vrk::twirlPolar, phase, kPixels);
    phase = (phase + 1) % 824;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Twirl);

void BM_HalfBlend(benchmark::State& state) {
  EffectBench& b = bench();
  for (auto _ : state) {
    // The back buffer is both a source and the destination, so each pass blends the work buffer
    // into the previous pass's result.
    vrk::halfBlend15(vrk::backBuffer, b.work.data(), vrk::backBuffer, kPixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HalfBlend);

void BM_Noise(benchmark::State& state) {
  bench();
  for (auto _ : state) {
    vrk::addNoise(3, 5);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Noise);

void BM_DrawLayers(benchmark::State& state) {
  EffectBench& b = bench();
  int32_t phase = 0;
  for (auto _ : state) {
    // Offsets must be computed before the layer table is built, since each layer copies the
    // current layerOffsetX and layerOffsetY values.
    vrk::advanceOscillators(phase);
    vrk::computeOffsets(vrk::kHeadAmplitudes);
    const vrk::Layer layers[] = {
        {b.maps[0].data(), vrk::layerOffsetX[0], vrk::layerOffsetY[0]},
        {b.maps[1].data(), vrk::layerOffsetX[1], vrk::layerOffsetY[1]},
        {b.maps[1].data(), vrk::layerOffsetX[2], vrk::layerOffsetY[2]},
        {b.maps[0].data(), vrk::layerOffsetX[3], vrk::layerOffsetY[3]},
    };
    vrk::drawLayers(layers, 4, phase, b.source256.data(), vrk::backBuffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawLayers);

}  // namespace
