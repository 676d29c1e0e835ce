// The plain scene parts: incub, oeil, acces, final and nouvo. Each is the common scene
// loop with its own prologue, end condition, tick hook and pictures drawn over the scene.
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
#include "parts/show_parts.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

Scene incubScene;
Scene oeilScene;
Scene accesScene;
Scene finalScene;
Scene nouvoScene;

uint16_t* greetsPicture = nullptr;
uint16_t* lab2Picture = nullptr;
uint16_t* maladePicture = nullptr;
uint16_t* fundaPicture = nullptr;
uint16_t* funda2Picture = nullptr;

int32_t greetIndex = 0;
volatile int32_t oeilFlashLatch = 0;
int32_t oeilClosingLatch = 0;
volatile int32_t accesStep = 0;
volatile int32_t accesMalade = 0;
volatile int32_t accesCounter = 0;
volatile int32_t accesFlash = 0;
volatile int32_t finalFlashLatch = 0;
volatile int32_t finalFadeLatch = 0;
volatile int32_t nouvoGrey = 0;
volatile int32_t nouvoFadeLatch = 0;

namespace {

constexpr int kScreenPixels = 320 * 240;   // a whole 320 x 240 picture
constexpr int kWidePixels = 320 * 200;     // a 320 x 200 picture
constexpr int kFadeOutToBlack = 4;         // fade channel polled by the closing phases

constexpr int kGreetsWidth = 320;
constexpr int kGreetsStripRows = 40;
constexpr int kGreetsStrips = 10;
constexpr int kLab2Width = 174;
constexpr int kLab2Rows = 240;

constexpr float kUnfoggedDistance = 512000.0f;
constexpr float kOeilFogDistance = 30000.0f;
constexpr int32_t kAccesStartFrame = 1000;

constexpr uint32_t kIncubEnd = 8;
constexpr uint32_t kIncubGreetsFrom = 6;
constexpr uint32_t kOeilEnd = 10;
constexpr uint32_t kOeilClosingPosition = 11;
constexpr uint32_t kOeilClosingRow = 20;
constexpr uint32_t kAccesEnd = 34;
constexpr uint32_t kNouvoEnd = 8;
constexpr uint32_t kFlashPosition = 9;  // white flash of the oeil and final hooks

uint16_t* loadPicture(const char* fileName, int pixels) {
  uint16_t* picture = nullptr;
  vrk_loadPackedRaw_15bpp(&picture, fileName, static_cast<size_t>(pixels) * 2);
  return picture;
}

void freePicture(uint16_t*& picture) {
  std::free(picture);
  picture = nullptr;
}

// The frame steps of a plain scene part around its own drawing; the caller has polled
// the music and tested its end condition. Returns false when the part ends before the
// frame is presented (the final scene's fade test).
bool drawSceneFrame(const Scene& scene, void (*drawAdditions)(), bool (*endsBeforePresent)()) {
  currentFrame = frameFromTimer(scene);
  renderSceneFrame();
  if (backspaceHeld()) drawDebugOverlay();
  if (drawAdditions) drawAdditions();
  if (endsBeforePresent && endsBeforePresent()) return false;
  finishFrame();
  return true;
}

// The scene loop: frames while Escape is up and musicEnded (tested on the status polled
// for the frame, before anything of it is shown) does not hold.
void runSceneLoop(const Scene& scene, bool (*musicEnded)(), void (*drawAdditions)(),
                  bool (*endsBeforePresent)() = nullptr) {
  while (!escapeHeld()) {
    clearViewport();
    pollMusicStatus();
    if (musicEnded && musicEnded()) return;
    if (!drawSceneFrame(scene, drawAdditions, endsBeforePresent)) return;
  }
}

void releaseScenePart(Scene& scene) {
  tickHook = emptyTickHook;
  sceneRelease(scene);
}

// --- incub --------------------------------------------------------------------------

void drawIncubAdditions() {
  if (musicPosition < kIncubGreetsFrom) {
    additiveBlit(backBuffer, lab2Picture, screenWidth, kLab2Width, 0, 0, 0, 0, kLab2Width - 1, kLab2Rows - 1,
                 screenHeight, kLab2Rows);
    if (rand() % 7 == 0) {
      const int x = rand() % 24;
      additiveBlit(backBuffer, lab2Picture, screenWidth, kLab2Width, x, 0, 0, 0, kLab2Width - 1, kLab2Rows - 1,
                   screenHeight, kLab2Rows);
    }
    return;
  }
  const uint32_t beat = musicRow % 4;
  if (beat == 0 || beat == 3) {
    const int y = rand() % 128;
    const int x = rand() % 32;
    // The strip is 319 pixels wide: at x > 1 its rows run on into the next screen row,
    // never past the end of the screen (y + 39 rows stays below 240).
    additiveBlit(backBuffer, greetsPicture, screenWidth, kGreetsWidth, x, y, 0, kGreetsStripRows * greetIndex,
                 kGreetsWidth - 1, kGreetsStripRows - 1, screenHeight, kGreetsStripRows * kGreetsStrips);
  }
  if ((musicRow + 2) % 4 == 0) greetIndex = (greetIndex + 1) % kGreetsStrips;
}

bool incubEnded() { return musicPosition >= kIncubEnd; }

// --- oeil ---------------------------------------------------------------------------

bool oeilEnded() { return musicPosition >= kOeilEnd; }

// After the music test failed: a black fade-out, frames while the music stays before
// position 11 and row 20 and the fade runs (its flag tested after each presented frame).
void runOeilClosing() {
  fadeOutToBlack(3);
  oeilClosingLatch = 1;
  while (!escapeHeld() && musicPosition < kOeilClosingPosition && musicRow < kOeilClosingRow) {
    clearViewport();
    pollMusicStatus();
    drawSceneFrame(oeilScene, nullptr, nullptr);
    if (!fadeRunning(kFadeOutToBlack)) return;
  }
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
  if (accesMalade == 1 && accesCounter < kAccesMaladeTicks) additiveSpan(backBuffer, maladePicture, kScreenPixels);
  if (accesFlash) additiveSpan(backBuffer, fundaPicture, kWidePixels);
}

bool accesEnded() { return musicPosition >= kAccesEnd; }

// --- final --------------------------------------------------------------------------

bool finalFadeDone() { return finalFadeLatch && !fadeRunning(kFadeOutToBlack); }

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

void drawNouvoAdditions() {
  if (nouvoGrey <= 0) return;
  greyFromBlue(backBuffer, screenWidth * screenHeight);
  additiveBlit(backBuffer, funda2Picture, screenWidth, 320, 0, kFunda2Top, 0, kFunda2Top, kFunda2Width, kFunda2Rows,
               screenHeight, 200);
}

bool nouvoEnded() { return musicPosition >= kNouvoEnd; }

}  // namespace

// --- tick hooks ---------------------------------------------------------------------

void oeilTick() {
  stepLensFlares(tickCount);
  if (!oeilFlashLatch && musicPosition == kFlashPosition) {
    fadeInFromWhite(1);
    oeilFlashLatch = 1;
  }
}

void accesTick() {
  stepLensFlares(tickCount);
  forceRenderType = 0;
  accesFlash = (musicPosition >= 27 && musicPosition <= 29 && musicRow < 8) ? 1 : 0;
  if (accesStep < kAccesStepCount) {
    const AccesFlashStep& step = kAccesFlashSteps[accesStep];
    if (musicPosition == step.position && musicRow > step.rowAbove) {
      fadeInFromWhite(1);
      accesCounter = 0;
      if (step.showsMalade) accesMalade = 1;
      accesStep = accesStep + 1;
    }
  }
  accesCounter = accesCounter + 1;
}

void finalTick() {
  stepLensFlares(tickCount);
  if (!finalFlashLatch && musicPosition == kFlashPosition) {
    fadeInFromWhite(1);
    finalFlashLatch = 1;
  }
  if (!finalFadeLatch && musicPosition == 6 && musicRow > 5) {
    fadeOutToBlack(4);
    finalFadeLatch = 1;
  }
}

void nouvoTick() {
  if (!nouvoFadeLatch && musicPosition == 7 && musicRow > 64) {
    fadeOutToBlack(11);
    nouvoFadeLatch = 1;
  }
  if (musicPosition == 5 && musicRow < 30) nouvoGrey = 10;
  nouvoGrey = nouvoGrey - 1;
}

// --- incub ----------------------------------------------------------------------------

void loadIncubScene() {
  loadScenePart(incubScene, "scenes\\incub\\incub3.3ds", "scenes\\incub\\incub3.tex", "NONE");
  greetsPicture = loadPicture("datas\\greets.vpk", kGreetsWidth * kGreetsStripRows * kGreetsStrips);
  lab2Picture = loadPicture("datas\\lab2.vpk", kLab2Width * kLab2Rows);
}

void runIncubScene() {
  startScenePart(incubScene, 0, emptyTickHook);
  fadeInFromBlack(4);
  runSceneLoop(incubScene, incubEnded, drawIncubAdditions);
}

void freeIncubScene() {
  releaseScenePart(incubScene);
  freePicture(greetsPicture);
  freePicture(lab2Picture);
}

// --- oeil -----------------------------------------------------------------------------

void loadOeilScene() { loadScenePart(oeilScene, "SCENES\\OEIL\\OEILOPT2.3DS", "SCENES\\OEIL\\OEILOPT2.TEX", "NONE"); }

void runOeilScene() {
  startScenePart(oeilScene, 0, oeilTick);
  fadeInFromWhite(4);
  fogDistance = kOeilFogDistance;
  setFogColor(128.0f, 0.0f, 0.0f);
  runSceneLoop(oeilScene, oeilEnded, nullptr);
  if (!escapeHeld()) runOeilClosing();
}

void freeOeilScene() { releaseScenePart(oeilScene); }

// --- acces ----------------------------------------------------------------------------

void loadAccesScene() {
  loadScenePart(accesScene, "scenes\\acces\\accesa3.3ds", "scenes\\acces\\accesa2.tex", "scenes\\acces\\accesa3.vpk");
  maladePicture = loadPicture("datas\\malade.vpk", kScreenPixels);
  fundaPicture = loadPicture("datas\\funda.vpk", kWidePixels);
}

void runAccesScene() {
  startScenePart(accesScene, kAccesStartFrame, accesTick);
  fadeInFromWhite(4);
  fogDistance = kUnfoggedDistance;
  setFogColor(0.0f, 0.0f, 0.0f);
  runSceneLoop(accesScene, accesEnded, drawAccesAdditions);
}

void freeAccesScene() {
  releaseScenePart(accesScene);
  freePicture(maladePicture);
  freePicture(fundaPicture);
}

// --- final ----------------------------------------------------------------------------

void loadFinalScene() {
  loadScenePart(finalScene, "scenes\\final2\\final2cc.3ds", "scenes\\final2\\final2c.tex", "scenes\\final2\\final2cc.vpk");
}

void runFinalScene() {
  startScenePart(finalScene, 0, finalTick);
  fadeInFromBlack(4);
  fogDistance = kUnfoggedDistance;
  setFogColor(0.0f, 0.0f, 0.0f);
  if (finalFadeDone()) return;
  runSceneLoop(finalScene, nullptr, nullptr, finalFadeDone);
}

void freeFinalScene() { releaseScenePart(finalScene); }

// --- nouvo ----------------------------------------------------------------------------

void loadNouvoScene() {
  loadScenePart(nouvoScene, "scenes\\nouvo\\nouvoa2.3ds", "scenes\\nouvo\\nouvoa2.tex", "scenes\\nouvo\\nouvoa2.vpk");
  funda2Picture = loadPicture("datas\\funda2.vpk", kWidePixels);
}

void runNouvoScene() {
  startScenePart(nouvoScene, 0, nouvoTick);
  fadeInFromWhite(4);
  fogDistance = kUnfoggedDistance;
  setFogColor(0.0f, 0.0f, 0.0f);
  runSceneLoop(nouvoScene, nouvoEnded, drawNouvoAdditions);
}

void freeNouvoScene() {
  releaseScenePart(nouvoScene);
  freePicture(funda2Picture);
}

void resetPlainScenes() {
  greetsPicture = lab2Picture = maladePicture = fundaPicture = funda2Picture = nullptr;
  greetIndex = 0;
  oeilFlashLatch = 0;
  oeilClosingLatch = 0;
  accesStep = 0;
  accesMalade = 0;
  accesCounter = 0;
  accesFlash = 0;
  finalFlashLatch = 0;
  finalFadeLatch = 0;
  nouvoGrey = 0;
  nouvoFadeLatch = 0;
}

}  // namespace vrk
