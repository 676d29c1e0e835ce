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
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

LapinPicturesState lapinPart;

namespace {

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
  additiveBlit(backBuffer, lapinPart.lapinOption, screenWidth, kScreenWidth, x, y, kOptionX, kOptionY, kOptionWidth,
               kOptionHeight, screenHeight, kOptionHeightPixels);
}

// Phase 1: the still, darkened by a random amount every frame.
void drawStillFrame() {
  const int pixels = screenPixels() < kLapinStillPixels ? screenPixels() : kLapinStillPixels;
  std::memcpy(backBuffer, lapinPart.lapinStill, static_cast<size_t>(pixels) * sizeof(uint16_t));
  darkenPixels(backBuffer, screenPixels(), 8 + rand() % 15);
  pollMusicStatus();
  if (backspaceHeld()) drawDebugOverlay();
  finishFrame();
}

// Phase 2: the warp with its overlays.
void drawWarpFrame() {
  computeLapinGrid();
  drawBlockGrid(lapinPart.lapinGrid, backBuffer, screenWidth, lapinPart.lapinColorTable, lapinPart.lapinTexture);
  pollMusicStatus();
  if (lapinPart.lapinOverlay == 1) {
    addOption(0, kOptionTargetY);
  } else if (lapinPart.lapinOverlay == 2) {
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
  lapinPart.lapinAngle = (lapinPart.lapinAngle + 1) % 360;
  const float angle = static_cast<float>(lapinPart.lapinAngle);
  lapinPart.lapinOffsetU =
      kOffsetCentre - static_cast<int32_t>(scaledCosDegrees(kSwingU, angle)) * lapinPart.lapinSwing;
  lapinPart.lapinOffsetV =
      kOffsetCentre - static_cast<int32_t>(scaledSinDegrees(kSwingV, angle)) * lapinPart.lapinSwing;
  lapinPart.lapinPhase += 2;
  // Both events hold for the whole row and repeat on each of its ticks.
  if (musicPosition == 0 && musicRow == kRingsRow) {
    lapinPart.lapinSwing = 0;
    lapinPart.lapinOverlay = 1;
    lapinPart.lapinRipple = 1;
  }
  if (musicPosition == 1 && musicRow == 0) {
    fadeInFromWhite(1);
    lapinPart.lapinSwing = 2;
    lapinPart.lapinOverlay = 2;
  }
}

void computeLapinGrid() {
  if (drawingSkipped) return;  // the grid serves the drawing only
  const float angle = static_cast<float>(lapinPart.lapinAngle);
  const int cx = kCentreX + static_cast<int>(scaledCosDegrees(kWanderX, angle));
  const int cy = kCentreY + static_cast<int>(scaledSinDegrees(kWanderY, angle));
  const float ripple = std::fabs(scaledSinDegrees(1.0f, static_cast<float>(360 - lapinPart.lapinAngle)) *
                                 static_cast<float>(lapinPart.lapinRipple));
  const float phase = static_cast<float>(lapinPart.lapinPhase);
  const int32_t baseU = 256 - 256 * lapinPart.lapinOffsetU;
  const int32_t baseV = 256 - 256 * lapinPart.lapinOffsetV;

  for (int gx = 0; gx < kGridColumns; ++gx) {
    const int x = gx * kBlockSize;
    for (int gy = 0; gy < kGridRows; ++gy) {
      const int y = gy * kBlockSize;
      const int rx = x - cx, ry = y - cy;
      float q = std::sqrt(static_cast<float>(rx * rx + ry * ry)) + phase;
      if (q > 360.0f) q -= 360.0f;
      const float depth = (ripple * scaledSinDegrees(1.0f, 4.0f * q) + 1.0f) * 128.0f + 256.0f;
      WarpNode& node = lapinPart.lapinGrid[gridIndex(gx, gy)];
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
  vrk_loadPackedRaw_8bpp(&palette, &lapinPart.lapinTexture, "datas\\lapin3.vpk", kLapinTextureBytes);
  lapinPart.lapinColorTable = buildToneTable(palette);
  std::free(palette);
  lapinPart.lapinStill = loadPicture15("datas\\lapin2.vpk", kLapinStillPixels);
  lapinPart.lapinOption = loadPicture15("datas\\option.vpk", kLapinOptionPixels);
}

void runLapinPictures() {
  lapinPart.lapinOffsetU = kOffsetCentre;
  lapinPart.lapinOffsetV = kOffsetCentre;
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
  freeBuffer(lapinPart.lapinStill);
  freeBuffer(lapinPart.lapinColorTable);
  freeBuffer(lapinPart.lapinTexture);
  freeBuffer(lapinPart.lapinOption);
}

void resetLapinPictures() {
  freeLapinPictures();
  lapinPart = LapinPicturesState{};
}

}  // namespace vrk
