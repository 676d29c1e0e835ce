// The credits scene: the scene loop with two picture sequences added in the first music
// positions and, in positions 3 and 4, four credit pictures with the scene as additive
// wireframe over them. Every credit picture opens with a short white flash.
#include "parts/credits_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/constants.h"
#include "core/engine_state.h"
#include "core/timer.h"
#include "core/vmath.h"
#include "effects/random.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "platform/retrace.h"
#include "raster/rasterize.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

CreditsSceneState creditsPart;

const int kSequenceTable[kSequenceLength] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 1, 1, 1, 1, 2, 3, 4, 5};

namespace {

constexpr int kCreditWidth = kScreenWidth;
constexpr int kCreditHeight = 200;
constexpr int kCreditPixels = kCreditWidth * kCreditHeight;  // 64000
constexpr int kSequenceSide = 200;  // pictures are 200 x 200
constexpr int kSequencePixels = kSequenceSide * kSequenceSide;
constexpr int kCreditTopRow = 20;     // centre row of the vertical wobble
constexpr int kWobbleRows = 10;       // wobble amplitude, rows
constexpr int kWobbleDegreesPerTick = 8;
constexpr int kJitterColumns = 3;     // horizontal jitter 0 to 2 pixels
constexpr int kWireIntensity = 2;
constexpr int kEndPosition = 5;

const char* const kCreditFiles[kCreditPictures] = {"datas\\cred1.vpk", "datas\\cred2.vpk", "datas\\cred3.vpk",
                                                    "datas\\cred4.vpk"};
const char* const kSequenceAFiles[kSequenceFrames] = {"datas\\im16_01.vpk", "datas\\im16_02.vpk", "datas\\im16_03.vpk",
                                                      "datas\\im16_04.vpk", "datas\\im16_05.vpk"};
const char* const kSequenceBFiles[kSequenceFrames] = {"datas\\im17_01.vpk", "datas\\im17_02.vpk", "datas\\im17_03.vpk",
                                                      "datas\\im17_04.vpk", "datas\\im17_05.vpk"};

// The credit picture as one run of 64000 pixels from (column, row): the column offset
// carries from each row into the next.
void drawCreditPicture(int picture) {
  std::memset(backBuffer, 0, static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 2);
  const size_t pixels = static_cast<size_t>(layerWidth()) * static_cast<size_t>(layerHeight());
  const int row = kCreditTopRow +
                  truncToIntSaturating(static_cast<float>(kWobbleRows) *
                             vmath::sin(static_cast<float>(kWobbleDegreesPerTick * tickCount) * kPiF / 180.0f));
  const int column = rand() % kJitterColumns;
  const size_t start = static_cast<size_t>(row) * static_cast<size_t>(layerWidth()) + static_cast<size_t>(column);
  if (start >= pixels) return;
  const size_t count = std::min(size_t{kCreditPixels}, pixels - start);
  screenCopyRun(start, creditsPart.creditPictures[picture], static_cast<int>(count));
}

// Sequence frame of a counter value, or null outside 1 to 17.
const uint16_t* sequencePicture(int32_t counter, uint16_t* const* pictures) {
  if (counter < 1 || counter > kSequenceLength) return nullptr;
  return pictures[kSequenceTable[counter - 1] - 1];
}

// Adds a sequence picture's rectangle at (x, y), rows below the screen left out.
void addSequencePicture(const uint16_t* picture, int x, int y, int sourceY, int width, int height) {
  const int rows = std::min(height, layerHeight() - y);
  if (rows <= 0) return;
  screenAdditiveBlit(picture, kSequenceSide, x, y, 0, sourceY, width, rows);
}

void freeList(uint16_t** pictures, int count) {
  for (int i = 0; i < count; ++i) freeBuffer(pictures[i]);
}

void freePictures() {
  freeList(creditsPart.creditPictures, kCreditPictures);
  freeList(creditsPart.sequenceAPictures, kSequenceFrames);
  freeList(creditsPart.sequenceBPictures, kSequenceFrames);
}

}  // namespace

int creditWindow(uint32_t position, uint32_t row) {
  const bool first = row <= 15;
  const bool second = row >= 32 && row <= 48;
  if (position == 3 && first) return 0;
  if (position == 3 && second) return 1;
  if (position == 4 && first) return 2;
  if (position == 4 && second) return 3;
  return -1;
}

void creditsTick() {
  if (tickCount % kSequenceTickStep == 0) {
    if (creditsPart.creditsSeqA > 0) creditsPart.creditsSeqA = creditsPart.creditsSeqA + 1;
    if (creditsPart.creditsSeqB > 0) creditsPart.creditsSeqB = creditsPart.creditsSeqB + 1;
  }
  if (musicPosition == 1 && musicRow == 32) creditsPart.creditsSeqA = 1;
  if (musicPosition == 2 && musicRow == 0) creditsPart.creditsSeqB = 1;
  if (musicPosition == 2 && musicRow == 32) {
    creditsPart.creditsSeqA = 1;
    creditsPart.creditsSeqB = 1;
  }
}

void loadCreditsScene() {
  for (int i = 0; i < kCreditPictures; ++i) {
    creditsPart.creditPictures[i] = loadPicture15(kCreditFiles[i], kCreditPixels);
  }
  for (int i = 0; i < kSequenceFrames; ++i) {
    creditsPart.sequenceAPictures[i] = loadPicture15(kSequenceAFiles[i], kSequencePixels);
  }
  for (int i = 0; i < kSequenceFrames; ++i) {
    creditsPart.sequenceBPictures[i] = loadPicture15(kSequenceBFiles[i], kSequencePixels);
  }
  loadScenePart(creditsPart.creditsScene, "scenes\\intro\\introm27.3ds", "scenes\\intro\\introm27.tex",
                "SCENES\\INTRO\\INTROM27.VPK");
}

namespace {

bool creditsEnded() { return musicPosition >= kEndPosition; }

// The credit picture of the window under the wireframe scene, or the whole screen as
// the viewport and the scene as it is.
void setUpCreditsScene() {
  const int window = creditWindow(musicPosition, musicRow);
  if (window >= 0) {
    drawCreditPicture(window);
    if (!creditsPart.creditFlashLatch[window]) {
      creditsPart.creditFlashLatch[window] = 1;
      fadeInFromWhite(1);
    }
    forcedRenderType = RENDER_WIRE;
    lineIntensity = kWireIntensity;
    forceRenderType = 1;
  } else {
    // The whole screen: the large frame's in the remaster mode.
    viewXMin = 0.0f;
    viewYMin = 0.0f;
    viewXMax = static_cast<float>(screenWidth);
    viewYMax = static_cast<float>(screenHeight);
    updateProjectionCenter();
    forceRenderType = 0;
  }
}

void addSequencePictures() {
  if (const uint16_t* picture = sequencePicture(creditsPart.creditsSeqA, creditsPart.sequenceAPictures)) {
    creditsPart.creditsSeqAPicture = picture;
    addSequencePicture(picture, 120, 60, 0, 199, 199);
  }
  if (const uint16_t* picture = sequencePicture(creditsPart.creditsSeqB, creditsPart.sequenceBPictures)) {
    creditsPart.creditsSeqBPicture = picture;
    addSequencePicture(picture, 0, 0, 10, 199, 189);
  }
}

// A credit picture's flash starts once.
void keepCreditsState(FrameMemory& memory) {
  memory.keep(creditsPart.creditFlashLatch, sizeof creditsPart.creditFlashLatch);
}

}  // namespace

void runCreditsScene() {
  tickCount = 0;
  startScenePart(creditsPart.creditsScene, {.hook = creditsTick, .fade = fadeInFromWhite, .fadeSpeed = 3});
  runSceneLoop(creditsPart.creditsScene, {.endedBeforeFrame = creditsEnded,
                                          .beforeScene = setUpCreditsScene,
                                          .debugOverlay = DebugOverlayAt::AfterFades,
                                          .drawAdditions = addSequencePictures,
                                          .keepState = keepCreditsState});
}

void freeCreditsScene() {
  freePictures();
  tickHook = emptyTickHook;
  sceneRelease(creditsPart.creditsScene);
}

void resetCreditsScene() {
  freePictures();
  freeSceneArrays(creditsPart.creditsScene);
  creditsPart = CreditsSceneState{};
}

}  // namespace vrk
