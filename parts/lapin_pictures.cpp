// Lapin pictures and the rippling warp.
#include "parts/lapin_pictures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/fpu_math.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

int32_t lapinAngle = 0;
int32_t lapinPhase = 0;
int32_t lapinOffsetU = 0;
int32_t lapinOffsetV = 0;
int32_t lapinSwing = 0;
int32_t lapinRipple = 0;
int32_t lapinOverlay = 0;
uint8_t* lapinTexture = nullptr;
uint16_t* lapinColorTable = nullptr;
uint16_t* lapinStill = nullptr;
uint16_t* lapinOption = nullptr;
WarpNode lapinGrid[kGridNodes];

namespace {

constexpr int kPictureWidth = 320;
constexpr int kCentreX = 160;
constexpr int kCentreY = 120;
constexpr int kOffsetCentre = 128;        // texels: the texture's middle under the screen centre
constexpr float kSwingU = 32.0f;          // texels per unit of swing, across
constexpr float kSwingV = 48.0f;          // texels per unit of swing, down
constexpr float kWanderX = 80.0f;         // pixels the ripple centre wanders across
constexpr float kWanderY = 60.0f;         // and down
constexpr float kPerspective = 65536.0f;  // 8.8 texels per pixel at depth 256
constexpr int kStillRows = 9;             // the still shows until this row of the first pattern
constexpr int kRingsRow = 42;             // the rings start on this row of the first pattern
constexpr int kLastNoiseRow = 44;         // no noise bursts after this row of a pattern
constexpr int kEndPosition = 2;

// The option picture's band added over the warp.
constexpr int kOptionX = 18, kOptionY = 61, kOptionWidth = 228, kOptionHeight = 134, kOptionTargetY = 52;
constexpr int kOptionHeightPixels = 200;

int screenPixels() { return screenWidth * screenHeight; }

void addOption(int x, int y) {
  additiveBlit(backBuffer, lapinOption, screenWidth, kPictureWidth, x, y, kOptionX, kOptionY, kOptionWidth,
               kOptionHeight, screenHeight, kOptionHeightPixels);
}

// Phase 1: the still, darkened by a random amount every frame.
void drawStillFrame() {
  const int pixels = screenPixels() < kLapinStillPixels ? screenPixels() : kLapinStillPixels;
  std::memcpy(backBuffer, lapinStill, static_cast<size_t>(pixels) * sizeof(uint16_t));
  darkenPixels(backBuffer, screenPixels(), 8 + rand() % 15);
  pollMusicStatus();
  if (backspaceHeld()) drawDebugOverlay();
  finishFrame();
}

// Phase 2: the warp with its overlays.
void drawWarpFrame() {
  computeLapinGrid();
  drawBlockGrid(lapinGrid, backBuffer, screenWidth, lapinColorTable, lapinTexture);
  pollMusicStatus();
  if (lapinOverlay == 1) {
    addOption(0, kOptionTargetY);
  } else if (lapinOverlay == 2) {
    for (int copy = 0; copy < 3; ++copy) {
      const int y = kOptionTargetY + rand() % 16;
      const int x = rand() % 8;
      addOption(x, y);
    }
  }
  if (musicRow % 3 == 0 && musicRow <= static_cast<uint32_t>(kLastNoiseRow)) addNoise(3, 5);
  if (backspaceHeld()) drawDebugOverlay();
  finishFrame();
}

}  // namespace

void lapinTick() {
  lapinAngle = (lapinAngle + 1) % 360;
  const float angle = static_cast<float>(lapinAngle);
  lapinOffsetU = kOffsetCentre - static_cast<int32_t>(scaledCosDegrees(kSwingU, angle)) * lapinSwing;
  lapinOffsetV = kOffsetCentre - static_cast<int32_t>(scaledSinDegrees(kSwingV, angle)) * lapinSwing;
  lapinPhase += 2;
  // Both events hold for the whole row and repeat on each of its ticks.
  if (musicPosition == 0 && musicRow == kRingsRow) {
    lapinSwing = 0;
    lapinOverlay = 1;
    lapinRipple = 1;
  }
  if (musicPosition == 1 && musicRow == 0) {
    fadeInFromWhite(1);
    lapinSwing = 2;
    lapinOverlay = 2;
  }
}

void computeLapinGrid() {
  const float angle = static_cast<float>(lapinAngle);
  const int cx = kCentreX + static_cast<int>(scaledCosDegrees(kWanderX, angle));
  const int cy = kCentreY + static_cast<int>(scaledSinDegrees(kWanderY, angle));
  const float ripple = std::fabs(scaledSinDegrees(1.0f, static_cast<float>(360 - lapinAngle)) *
                                 static_cast<float>(lapinRipple));
  const float phase = static_cast<float>(lapinPhase);
  const int32_t baseU = 256 - 256 * lapinOffsetU;
  const int32_t baseV = 256 - 256 * lapinOffsetV;

  for (int gx = 0; gx < kGridColumns; ++gx) {
    const int x = gx * kBlockSize;
    for (int gy = 0; gy < kGridRows; ++gy) {
      const int y = gy * kBlockSize;
      const int rx = x - cx, ry = y - cy;
      float q = std::sqrt(static_cast<float>(rx * rx + ry * ry)) + phase;
      if (q > 360.0f) q -= 360.0f;
      const float depth = (ripple * scaledSinDegrees(1.0f, 4.0f * q) + 1.0f) * 128.0f + 256.0f;
      WarpNode& node = lapinGrid[gridIndex(gx, gy)];
      node.dx = x - kCentreX;
      node.dy = y - kCentreY;
      node.depth = depth;
      node.u = static_cast<int32_t>(kPerspective * static_cast<float>(x - kCentreX) / depth) + baseU;
      node.v = static_cast<int32_t>(kPerspective * static_cast<float>(y - kCentreY) / depth) + baseV;
      // Negative on purpose: its integer part modulo 256 runs from the darkest tone at
      // depth 256 to the brightest at depth 512.
      node.l = static_cast<int32_t>(255.0f - (depth - 255.0f) * 255.0f);
    }
  }
}

void loadLapinPictures() {
  setFogColor(0, 0, 0);
  uint8_t* palette = nullptr;
  vrk_loadPackedRaw_8bpp(&palette, &lapinTexture, "datas\\lapin3.vpk", kLapinTextureBytes);
  lapinColorTable = buildToneTable(palette);
  std::free(palette);
  vrk_loadPackedRaw_15bpp(&lapinStill, "datas\\lapin2.vpk", kLapinStillPixels * sizeof(uint16_t));
  vrk_loadPackedRaw_15bpp(&lapinOption, "datas\\option.vpk", kLapinOptionPixels * sizeof(uint16_t));
}

void runLapinPictures() {
  lapinOffsetU = kOffsetCentre;
  lapinOffsetV = kOffsetCentre;
  tickHook = lapinTick;
  fadeInFromBlack(4);
  while (musicPosition == 0 && musicRow < static_cast<uint32_t>(kStillRows) && !escapeHeld()) drawStillFrame();

  fadeInFromWhite(2);
  do {
    drawWarpFrame();
  } while (!escapeHeld() && musicPosition < static_cast<uint32_t>(kEndPosition));
}

void freeLapinPictures() {
  tickHook = emptyTickHook;
  std::free(lapinStill);
  std::free(lapinColorTable);
  std::free(lapinTexture);
  std::free(lapinOption);
  lapinStill = nullptr;
  lapinColorTable = nullptr;
  lapinTexture = nullptr;
  lapinOption = nullptr;
}

void resetLapinPictures() {
  freeLapinPictures();
  lapinAngle = lapinPhase = 0;
  lapinOffsetU = lapinOffsetV = 0;
  lapinSwing = lapinRipple = lapinOverlay = 0;
  std::memset(lapinGrid, 0, sizeof lapinGrid);
}

}  // namespace vrk
