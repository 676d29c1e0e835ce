// The fan scene: the scene loop with centre shakes and flash frames on the beats of
// positions 5 and 6 and a twirl in positions 7 and 8, then the still picture "madame", a
// fade to black and a black pause, all timed from row 0 of position 7.
#include "parts/fan_scene.h"

#include <cstdlib>
#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/timer.h"
#include "effects/mixing.h"
#include "effects/random.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "raster/rasterize.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

Scene fanScene;
uint16_t* fanMental = nullptr;
uint16_t* fanMadame = nullptr;
uint16_t* secondBuffer = nullptr;
volatile int32_t fanCounter = 0;
float fanSavedCenterX = 0.0f;
float fanSavedCenterY = 0.0f;

namespace {

constexpr int kFanWidth = 320;
constexpr int kFanHeight = 240;
constexpr int kFanPixels = kFanWidth * kFanHeight;  // 76800
constexpr size_t kMentalBytes = 256 * 256 * 2;
constexpr size_t kMadameBytes = kFanPixels * 2;
constexpr int kMentalPitch = 256;
constexpr int kFlashDarkenBase = 8;   // flash frames darkened at 8 to 22
constexpr int kFlashDarkenSpread = 15;
constexpr int kWireIntensity = 2;
constexpr int kTwirlPhases = 824;
constexpr int kSceneEndPosition = 9;
constexpr int kTailEndPosition = 11;

constexpr uint32_t kFlashRows[] = {3, 4, 11, 12, 19, 20, 24, 25, 27, 28, 35, 36, 43, 44, 51, 52, 57, 58, 59, 60};

void shakeCenter() {
  centerX = fanSavedCenterX + static_cast<float>(rand() % 32);
  centerY = fanSavedCenterY + static_cast<float>(rand() % 8);
}

// The previous plain frame darkened, the scene in wireframe over it, "mental" jittering.
void drawFlashFrame() {
  std::memcpy(backBuffer, secondBuffer, kMadameBytes);
  darkenPixels(backBuffer, kFanPixels, kFlashDarkenBase + rand() % kFlashDarkenSpread);
  shakeCenter();
  forcedRenderType = RENDER_WIRE;
  lineIntensity = kWireIntensity;
  forceRenderType = 1;
  renderSceneFrame();
  const int y = 65 + rand() % 8;
  const int x = 32 + rand() % 4;
  additiveBlit(backBuffer, fanMental, screenWidth, kMentalPitch, x, y, 0, 71, 255, 109, screenHeight, 256);
}

// The frame swirled into secondBuffer and mixed half and half with the unswirled one.
void drawTwirlFrame() {
  forceRenderType = 0;
  renderSceneFrame();
  twirl15(secondBuffer, backBuffer, twirlPolar, fanCounter % kTwirlPhases, kFanPixels);
  halfBlend15(backBuffer, secondBuffer, backBuffer, kFanPixels);
}

// The scene as it is; kept for the next flash frame.
void drawPlainFrame() {
  forceRenderType = 0;
  renderSceneFrame();
  std::memcpy(secondBuffer, backBuffer, kMadameBytes);
}

void endFrame() {
  if (backspaceHeld()) drawDebugOverlay();
  finishFrame();
}

// A picture frame of the tail: the whole back buffer from "madame", or black.
void drawTailFrame(const uint16_t* picture) {
  if (picture) std::memcpy(backBuffer, picture, kMadameBytes);
  else std::memset(backBuffer, 0, kMadameBytes);
  pollMusicStatus();
  endFrame();
}

}  // namespace

bool fanFlashRow(uint32_t row) {
  for (uint32_t flash : kFlashRows) {
    if (row == flash) return true;
  }
  return false;
}

void fanTick() {
  if (musicPosition == 7 && musicRow == 0) fanCounter = 0;
  fanCounter = fanCounter + 1;
}

void initVentilo() {
  loadScenePart(fanScene, "scenes\\vent\\ventil2b.3ds", "scenes\\vent\\ventil2b.tex", "SCENES\\vent\\ventil2b.vpk");
  vrk_loadPackedRaw_15bpp(&fanMental, "datas\\mental.vpk", kMentalBytes);
  vrk_loadPackedRaw_15bpp(&fanMadame, "datas\\madame.vpk", kMadameBytes);
  // Cleared so that a flash frame before any plain frame shows black.
  secondBuffer = static_cast<uint16_t*>(std::calloc(kFanPixels, 2));
  if (!secondBuffer) fatalError("malloc failure - secondBuffer in initVentilo\n");
}

void runFanScene() {
  fanSavedCenterX = centerX;
  fanSavedCenterY = centerY;
  timerFrame = 0;
  currentFrame = 0;
  tickHook = fanTick;
  fadeInFromWhite(2);

  while (!escapeHeld() && musicPosition < kSceneEndPosition) {
    clearViewport();
    pollMusicStatus();
    currentFrame = frameFromTimer(fanScene);
    centerX = fanSavedCenterX;
    centerY = fanSavedCenterY;
    currentScene = &fanScene;
    const uint32_t position = musicPosition;
    const uint32_t row = musicRow;
    const bool beats = position == 5 || position == 6;
    if (beats && (row % 16 == 0 || row % 16 == 15)) shakeCenter();
    if (beats && fanFlashRow(row)) drawFlashFrame();
    else if (position == 7 || (position == 8 && fanCounter < kFanTwirlTicks)) drawTwirlFrame();
    else drawPlainFrame();
    endFrame();
  }

  fadeInFromWhite(4);
  while (musicPosition < kTailEndPosition && !escapeHeld() && fanCounter < kFanStillTicks) drawTailFrame(fanMadame);

  fadeOutToBlack(4);
  while (musicPosition < kTailEndPosition && !escapeHeld() && fanCounter < kFanFadeTicks && fadeRunning(4)) {
    drawTailFrame(fanMadame);
  }

  while (!escapeHeld() && fanCounter < kFanEndTicks) drawTailFrame(nullptr);

  centerX = fanSavedCenterX;
  centerY = fanSavedCenterY;
}

void freeFanScene() {
  tickHook = emptyTickHook;
  sceneRelease(fanScene);
  std::free(fanMental);
  fanMental = nullptr;
  std::free(secondBuffer);
  secondBuffer = nullptr;
  std::free(fanMadame);
  fanMadame = nullptr;
}

void resetFanScene() {
  std::free(fanMental);
  fanMental = nullptr;
  std::free(secondBuffer);
  secondBuffer = nullptr;
  std::free(fanMadame);
  fanMadame = nullptr;
  freeSceneArrays(fanScene);
  fanScene = Scene{};
  fanCounter = 0;
  fanSavedCenterX = 0.0f;
  fanSavedCenterY = 0.0f;
}

}  // namespace vrk
