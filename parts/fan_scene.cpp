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
#include "effects/twirl_scaled.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "raster/rasterize.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

FanSceneState fanPart;

namespace {

constexpr int kMentalPixels = 256 * 256;
constexpr size_t kMadameBytes = kScreenPixels * 2;
constexpr int kMentalPitch = 256;
constexpr int kFlashDarkenBase = 8;   // flash frames darkened at 8 to 22
constexpr int kFlashDarkenSpread = 15;
constexpr int kWireIntensity = 2;
constexpr int kTwirlPhases = 824;
constexpr int kSceneEndPosition = 9;
constexpr int kTailEndPosition = 11;

constexpr uint32_t kFlashRows[] = {3, 4, 11, 12, 19, 20, 24, 25, 27, 28, 35, 36, 43, 44, 51, 52, 57, 58, 59, 60};

// The frame drawn: 320x240, or the large one of the remaster mode.
int framePixels() { return kScreenPixels * boundScale() * boundScale(); }
size_t frameBytes() { return static_cast<size_t>(framePixels()) * 2; }

// A length of 320x240 pixels in the frame drawn.
float frameLength(float length) { return length * static_cast<float>(boundScale()); }

void shakeCenter() {
  centerX = frameLength(fanPart.fanSavedCenterX) + static_cast<float>(rand() % 32 * boundScale());
  centerY = frameLength(fanPart.fanSavedCenterY) + static_cast<float>(rand() % 8 * boundScale());
}

// The previous plain frame darkened, the scene in wireframe over it, "mental" jittering.
void drawFlashFrame() {
  std::memcpy(backBuffer, fanPart.secondBuffer, frameBytes());
  darkenPixels(backBuffer, framePixels(), kFlashDarkenBase + rand() % kFlashDarkenSpread);
  shakeCenter();
  forcedRenderType = RENDER_WIRE;
  lineIntensity = kWireIntensity;
  forceRenderType = 1;
  renderSceneFrame();
  const int y = 65 + rand() % 8;
  const int x = 32 + rand() % 4;
  screenAdditiveBlit(fanPart.fanMental, kMentalPitch, x, y, 0, 71, 255, 109);
}

// The frame swirled into secondBuffer and mixed half and half with the unswirled one.
void drawTwirlFrame() {
  forceRenderType = 0;
  renderSceneFrame();
  if (boundScale() > 1) {
    twirlScaled(fanPart.secondBuffer, backBuffer, fanPart.fanCounter % kTwirlPhases);
  } else {
    twirl15(fanPart.secondBuffer, backBuffer, twirlPolar, fanPart.fanCounter % kTwirlPhases, kScreenPixels);
  }
  halfBlend15(backBuffer, fanPart.secondBuffer, backBuffer, framePixels());
}

// The scene as it is; kept for the next flash frame.
void drawPlainFrame() {
  forceRenderType = 0;
  renderSceneFrame();
  std::memcpy(fanPart.secondBuffer, backBuffer, frameBytes());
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
  if (musicPosition == 7 && musicRow == 0) fanPart.fanCounter = 0;
  fanPart.fanCounter = fanPart.fanCounter + 1;
}

void initVentilo() {
  loadScenePart(fanPart.fanScene, "scenes\\vent\\ventil2b.3ds", "scenes\\vent\\ventil2b.tex",
                "SCENES\\vent\\ventil2b.vpk");
  fanPart.fanMental = loadPicture15("datas\\mental.vpk", kMentalPixels);
  fanPart.fanMadame = loadPicture15("datas\\madame.vpk", kScreenPixels);
  // Cleared so that a flash frame before any plain frame shows black.
  const int scale = remasterScale();
  if (scale == 1) {
    fanPart.secondBuffer = allocatePicture15("malloc failure - secondBuffer in initVentilo\n", true);
    return;
  }
  // The remaster mode keeps and twirls the large frame.
  fanPart.secondBuffer = static_cast<uint16_t*>(std::calloc(size_t{kScreenPixels} * scale * scale, sizeof(uint16_t)));
  if (!fanPart.secondBuffer) fatalError("malloc failure - secondBuffer in initVentilo\n");
  buildScaledTwirl(kScreenWidth * scale, kScreenHeight * scale, scale);
}

namespace {

bool fanSceneEnded() { return musicPosition >= kSceneEndPosition; }

// The frame of the scene for the position and row: shaken and flashed on the beats of
// positions 5 and 6, twirled in positions 7 and 8, else plain.
void drawFanScene() {
  centerX = frameLength(fanPart.fanSavedCenterX);
  centerY = frameLength(fanPart.fanSavedCenterY);
  const uint32_t position = musicPosition;
  const uint32_t row = musicRow;
  const bool beats = position == 5 || position == 6;
  if (beats && (row % 16 == 0 || row % 16 == 15)) shakeCenter();
  if (beats && fanFlashRow(row)) {
    drawFlashFrame();
  } else if (position == 7 || (position == 8 && fanPart.fanCounter < kFanTwirlTicks)) {
    drawTwirlFrame();
  } else {
    drawPlainFrame();
  }
}

// A plain or twirled frame is kept for the flash frames after it (at the remaster's size).
void keepFanState(FrameMemory& memory) {
  const size_t scale = static_cast<size_t>(remasterScale());
  memory.keep(fanPart.secondBuffer, kScreenBytes * scale * scale);
}

}  // namespace

void runFanScene() {
  fanPart.fanSavedCenterX = centerX;
  fanPart.fanSavedCenterY = centerY;
  startScenePart(fanPart.fanScene, {.hook = fanTick, .fade = fadeInFromWhite, .fadeSpeed = 2});
  runSceneLoop(fanPart.fanScene,
               {.endedBeforeFrame = fanSceneEnded, .drawScene = drawFanScene, .keepState = keepFanState});

  fadeInFromWhite(4);
  while (musicPosition < kTailEndPosition && !escapeHeld() && fanPart.fanCounter < kFanStillTicks) {
    drawTailFrame(fanPart.fanMadame);
  }

  fadeOutToBlack(4);
  while (musicPosition < kTailEndPosition && !escapeHeld() && fanPart.fanCounter < kFanFadeTicks &&
         fadeRunning(Fade::OutToBlack)) {
    drawTailFrame(fanPart.fanMadame);
  }

  while (!escapeHeld() && fanPart.fanCounter < kFanEndTicks) drawTailFrame(nullptr);

  centerX = fanPart.fanSavedCenterX;
  centerY = fanPart.fanSavedCenterY;
}

void freeFanScene() {
  releaseScenePart(fanPart.fanScene);
  freeBuffer(fanPart.fanMental);
  freeBuffer(fanPart.secondBuffer);
  freeBuffer(fanPart.fanMadame);
}

void resetFanScene() {
  freeBuffer(fanPart.fanMental);
  freeBuffer(fanPart.secondBuffer);
  freeBuffer(fanPart.fanMadame);
  freeSceneArrays(fanPart.fanScene);
  fanPart = FanSceneState{};
}

}  // namespace vrk
