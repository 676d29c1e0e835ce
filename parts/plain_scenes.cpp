// The plain scene parts: incub, oeil, acces, final and nouvo. Each is the scene part
// frame loop with its own prologue, end condition, tick hook and pictures drawn over the scene.
#include "parts/plain_scenes.h"

#include <cstdlib>
#include <iterator>

#include "core/engine_state.h"
#include "core/timer.h"
#include "effects/random.h"
#include "engine/lens_flares.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

PlainScenesState plainParts;

namespace {

constexpr int kGreetsWidth = kScreenWidth;
constexpr int kGreetsStripRows = 40;
constexpr int kGreetsStrips = 10;
constexpr int kLab2Width = 174;
constexpr int kLab2Rows = kScreenHeight;

constexpr SceneFog kOeilFog{30000.0f, 128.0f, 0.0f, 0.0f};  // near and dark red
constexpr int32_t kAccesStartFrame = 1000;

constexpr uint32_t kIncubEnd = 8;
constexpr uint32_t kIncubGreetsFrom = 6;
constexpr uint32_t kOeilEnd = 10;
constexpr uint32_t kOeilClosingPosition = 11;
constexpr uint32_t kOeilClosingRow = 20;
constexpr uint32_t kAccesEnd = 34;
constexpr uint32_t kAccesFundaFirst = 27;  // the "funda" flash rows play in positions 27 to 29,
constexpr uint32_t kAccesFundaLast = 29;
constexpr uint32_t kAccesFundaRows = 8;    // in their first 8 rows
constexpr uint32_t kFinalFadePosition = 6;  // the final closing fade starts in position 6,
constexpr uint32_t kFinalFadeRowAbove = 5;  // after row 5
constexpr uint32_t kNouvoEnd = 8;
constexpr uint32_t kNouvoFadePosition = 7;  // the nouvo closing fade starts in position 7,
constexpr uint32_t kNouvoFadeRowAbove = 64;  // after row 64
constexpr uint32_t kNouvoGreyPosition = 5;  // the grey picture is renewed in position 5,
constexpr uint32_t kNouvoGreyRows = 30;     // in its first 30 rows,
constexpr int32_t kNouvoGreyTicks = 10;     // for 10 ticks
constexpr uint32_t kFlashPosition = 9;  // white flash of the oeil and final hooks

// --- incub --------------------------------------------------------------------------

void drawIncubAdditions() {
  if (musicPosition < kIncubGreetsFrom) {
    screenAdditiveBlit(plainParts.lab2Picture, kLab2Width, 0, 0, 0, 0, kLab2Width - 1, kLab2Rows - 1);
    if (rand() % 7 == 0) {
      const int x = rand() % 24;
      screenAdditiveBlit(plainParts.lab2Picture, kLab2Width, x, 0, 0, 0, kLab2Width - 1, kLab2Rows - 1);
    }
    return;
  }
  const uint32_t beat = musicRow % 4;
  if (beat == 0 || beat == 3) {
    const int y = rand() % 128;
    const int x = rand() % 32;
    // The strip is 319 pixels wide: at x > 1 its rows run on into the next screen row,
    // never past the end of the screen (y + 39 rows stays below 240).
    screenAdditiveBlit(plainParts.greetsPicture, kGreetsWidth, x, y, 0, kGreetsStripRows * plainParts.greetIndex,
                       kGreetsWidth - 1, kGreetsStripRows - 1);
  }
  if ((musicRow + 2) % 4 == 0) plainParts.greetIndex = (plainParts.greetIndex + 1) % kGreetsStrips;
}

bool incubEnded() { return musicPosition >= kIncubEnd; }

// The additions move on to the next greeting strip.
void keepIncubState(FrameMemory& memory) { memory.keep(&plainParts.greetIndex, sizeof plainParts.greetIndex); }

// --- oeil ---------------------------------------------------------------------------

bool oeilEnded() { return musicPosition >= kOeilEnd; }

// The closing phase ends when the fade-out has run or the music reaches position 11 or
// row 20 (the fade tested after each presented frame, the music before each frame).
bool oeilClosed() {
  return !fadeRunning(Fade::OutToBlack) || musicPosition >= kOeilClosingPosition || musicRow >= kOeilClosingRow;
}

// After the music test failed: a black fade-out and frames until oeilClosed.
void runOeilClosing() {
  fadeOutToBlack(3);
  plainParts.oeilClosingLatch = 1;
  SceneFrameSteps steps;
  steps.endedBeforeFrame = oeilClosed;
  runSceneLoop(plainParts.oeilScene, steps);
}

// --- acces --------------------------------------------------------------------------

// The chain of white flashes: taken one after the other, each once, when its position
// holds and the row is above its row.
struct AccesFlashStep {
  uint32_t position;
  uint32_t rowAbove;
  bool showsMalade;  // the step turns the "malade" picture on
};
constexpr AccesFlashStep kAccesFlashSteps[] = {
    {30, 0, true}, {30, 6, false}, {31, 0, true}, {31, 6, false},
    {32, 0, true}, {32, 6, false}, {33, 0, true}, {33, 6, false},
};
constexpr int32_t kAccesStepCount = static_cast<int32_t>(std::size(kAccesFlashSteps));

void drawAccesAdditions() {
  if (plainParts.accesMalade == 1 && plainParts.accesCounter < kAccesMaladeTicks) {
    screenAdditiveRun(0, plainParts.maladePicture, kScreenPixels);
  }
  if (plainParts.accesFlash) screenAdditiveRun(0, plainParts.fundaPicture, kWidePixels);
}

bool accesEnded() { return musicPosition >= kAccesEnd; }

// --- final --------------------------------------------------------------------------

bool finalFadeDone() { return plainParts.finalFadeLatch && !fadeRunning(Fade::OutToBlack); }

// --- nouvo --------------------------------------------------------------------------

constexpr int kFunda2Top = 106;
constexpr int kFunda2Width = 263;
constexpr int kFunda2Rows = 93;

// Every pixel becomes the grey of its blue channel.
void greyFromBlue(uint16_t* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    const uint16_t b = pixels[i] & 31;
    pixels[i] = static_cast<uint16_t>(b << 10 | b << 5 | b);
  }
}

// The grey covers the whole frame: the large one in the remaster mode.
void drawNouvoAdditions() {
  if (plainParts.nouvoGrey <= 0) return;
  greyFromBlue(backBuffer, screenWidth * screenHeight);
  screenAdditiveBlit(plainParts.funda2Picture, kScreenWidth, 0, kFunda2Top, 0, kFunda2Top, kFunda2Width, kFunda2Rows);
}

bool nouvoEnded() { return musicPosition >= kNouvoEnd; }

}  // namespace

// --- tick hooks ---------------------------------------------------------------------

void oeilTick() {
  stepLensFlares(tickCount);
  if (!plainParts.oeilFlashLatch && musicPosition == kFlashPosition) {
    fadeInFromWhite(1);
    plainParts.oeilFlashLatch = 1;
  }
}

void accesTick() {
  stepLensFlares(tickCount);
  forceRenderType = 0;
  plainParts.accesFlash = (musicPosition >= kAccesFundaFirst && musicPosition <= kAccesFundaLast && musicRow < kAccesFundaRows) ? 1 : 0;
  if (plainParts.accesStep < kAccesStepCount) {
    const AccesFlashStep& step = kAccesFlashSteps[plainParts.accesStep];
    if (musicPosition == step.position && musicRow > step.rowAbove) {
      fadeInFromWhite(1);
      plainParts.accesCounter = 0;
      if (step.showsMalade) plainParts.accesMalade = 1;
      plainParts.accesStep = plainParts.accesStep + 1;
    }
  }
  plainParts.accesCounter = plainParts.accesCounter + 1;
}

void finalTick() {
  stepLensFlares(tickCount);
  if (!plainParts.finalFlashLatch && musicPosition == kFlashPosition) {
    fadeInFromWhite(1);
    plainParts.finalFlashLatch = 1;
  }
  if (!plainParts.finalFadeLatch && musicPosition == kFinalFadePosition && musicRow > kFinalFadeRowAbove) {
    fadeOutToBlack(4);
    plainParts.finalFadeLatch = 1;
  }
}

void nouvoTick() {
  if (!plainParts.nouvoFadeLatch && musicPosition == kNouvoFadePosition && musicRow > kNouvoFadeRowAbove) {
    fadeOutToBlack(11);
    plainParts.nouvoFadeLatch = 1;
  }
  if (musicPosition == kNouvoGreyPosition && musicRow < kNouvoGreyRows) plainParts.nouvoGrey = kNouvoGreyTicks;
  plainParts.nouvoGrey = plainParts.nouvoGrey - 1;
}

// --- incub ----------------------------------------------------------------------------

void loadIncubScene() {
  loadScenePart(plainParts.incubScene, "scenes\\incub\\incub3.3ds", "scenes\\incub\\incub3.tex", "NONE");
  plainParts.greetsPicture = loadPicture15("datas\\greets.vpk", kGreetsWidth * kGreetsStripRows * kGreetsStrips);
  plainParts.lab2Picture = loadPicture15("datas\\lab2.vpk", kLab2Width * kLab2Rows);
}

void runIncubScene() {
  startScenePart(plainParts.incubScene, {.fade = fadeInFromBlack, .fadeSpeed = 4});
  runSceneLoop(plainParts.incubScene,
               {.endedAfterPoll = incubEnded, .drawAdditions = drawIncubAdditions, .keepState = keepIncubState});
}

void freeIncubScene() {
  releaseScenePart(plainParts.incubScene);
  freeBuffer(plainParts.greetsPicture);
  freeBuffer(plainParts.lab2Picture);
}

// --- oeil -----------------------------------------------------------------------------

void loadOeilScene() {
  loadScenePart(plainParts.oeilScene, "SCENES\\OEIL\\OEILOPT2.3DS", "SCENES\\OEIL\\OEILOPT2.TEX", "NONE");
}

void runOeilScene() {
  startScenePart(plainParts.oeilScene, {.hook = oeilTick, .fade = fadeInFromWhite, .fadeSpeed = 4, .fog = &kOeilFog});
  runSceneLoop(plainParts.oeilScene, {.endedAfterPoll = oeilEnded});
  if (!escapeHeld()) runOeilClosing();
}

void freeOeilScene() { releaseScenePart(plainParts.oeilScene); }

// --- acces ----------------------------------------------------------------------------

void loadAccesScene() {
  loadScenePart(plainParts.accesScene, "scenes\\acces\\accesa3.3ds", "scenes\\acces\\accesa2.tex",
                "scenes\\acces\\accesa3.vpk");
  plainParts.maladePicture = loadPicture15("datas\\malade.vpk", kScreenPixels);
  plainParts.fundaPicture = loadPicture15("datas\\funda.vpk", kWidePixels);
}

void runAccesScene() {
  startScenePart(plainParts.accesScene, {.startFrame = kAccesStartFrame,
                                         .hook = accesTick,
                                         .fade = fadeInFromWhite,
                                         .fadeSpeed = 4,
                                         .fog = &kNoFog});
  runSceneLoop(plainParts.accesScene, {.endedAfterPoll = accesEnded, .drawAdditions = drawAccesAdditions});
}

void freeAccesScene() {
  releaseScenePart(plainParts.accesScene);
  freeBuffer(plainParts.maladePicture);
  freeBuffer(plainParts.fundaPicture);
}

// --- final ----------------------------------------------------------------------------

void loadFinalScene() {
  loadScenePart(plainParts.finalScene, "scenes\\final2\\final2cc.3ds", "scenes\\final2\\final2c.tex",
                "scenes\\final2\\final2cc.vpk");
}

void runFinalScene() {
  startScenePart(plainParts.finalScene, {.hook = finalTick, .fade = fadeInFromBlack, .fadeSpeed = 4, .fog = &kNoFog});
  if (finalFadeDone()) return;
  runSceneLoop(plainParts.finalScene, {.endsBeforePresent = finalFadeDone});
}

void freeFinalScene() { releaseScenePart(plainParts.finalScene); }

// --- nouvo ----------------------------------------------------------------------------

void loadNouvoScene() {
  loadScenePart(plainParts.nouvoScene, "scenes\\nouvo\\nouvoa2.3ds", "scenes\\nouvo\\nouvoa2.tex",
                "scenes\\nouvo\\nouvoa2.vpk");
  plainParts.funda2Picture = loadPicture15("datas\\funda2.vpk", kWidePixels);
}

void runNouvoScene() {
  startScenePart(plainParts.nouvoScene, {.hook = nouvoTick, .fade = fadeInFromWhite, .fadeSpeed = 4, .fog = &kNoFog});
  runSceneLoop(plainParts.nouvoScene, {.endedAfterPoll = nouvoEnded, .drawAdditions = drawNouvoAdditions});
}

void freeNouvoScene() {
  releaseScenePart(plainParts.nouvoScene);
  freeBuffer(plainParts.funda2Picture);
}

void resetPlainScenes() {
  for (Scene* scene : {&plainParts.incubScene, &plainParts.oeilScene, &plainParts.accesScene, &plainParts.finalScene,
                       &plainParts.nouvoScene}) {
    freeSceneArrays(*scene);
  }
  for (uint16_t** picture : {&plainParts.greetsPicture, &plainParts.lab2Picture, &plainParts.maladePicture,
                             &plainParts.fundaPicture, &plainParts.funda2Picture}) {
    freeBuffer(*picture);
  }
  plainParts = PlainScenesState{};
}

}  // namespace vrk
