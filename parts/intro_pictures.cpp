// Intro pictures: the first part of the show.
#include "parts/intro_pictures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/constants.h"
#include "core/timer.h"
#include "core/vmath.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

uint16_t* introBackgrounds[3] = {nullptr, nullptr, nullptr};
uint16_t* introFlashPicture = nullptr;
uint16_t* introTextPicture = nullptr;
uint16_t* introFragmentPicture = nullptr;
volatile int32_t introCounter = kIntroCounterStart;
volatile int32_t introScroll = 0;
volatile int32_t introScrollSpeed = 0;
volatile int32_t introBackground = 0;
volatile int32_t introTextOff = 0;
volatile int32_t introFragmentsOn = 0;
volatile int32_t introDone = 0;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kScreenPixels = kWidth * kHeight;
constexpr size_t kScreenBytes = kScreenPixels * 2;
constexpr int kFragmentWidth = 160;
constexpr int kFragmentHeight = 120;
constexpr int32_t kTextRowPixels = kWidth;               // one text row per scroll step
constexpr int32_t kTextLastOffset = (kIntroTextRows - kHeight) * kWidth;
constexpr int kFlashFirstScreenRow = 20;
constexpr int kFlashRows = 200;
constexpr int kFlashRowJitter = 6;
constexpr uint32_t kFlashRow = 10;        // row of the first pattern that shows the flash
constexpr uint32_t kScrollStartRow = 13;  // row of the first pattern that starts the scroll
constexpr uint32_t kFadedRows = 22;       // rows of the first pattern that get the screen fades
constexpr int kOpeningFadeSpeed = 8;

// One jittered fragment: a rectangle of the logo and where it lands, each position moved by
// rand mod its jitter (vertical first).
struct Fragment {
  int sourceX, sourceY, width, height;
  int destinationX, jitterX;
  int destinationY, jitterY;
};
constexpr Fragment kFragments[] = {
    {53, 7, 60, 16, 22, 3, 148, 2},
    {36, 30, 93, 25, 31, 2, 180, 3},
    {29, 63, 110, 51, 0, 2, 145, 3},
};

void drawFragments() {
  for (const Fragment& f : kFragments) {
    const int y = f.destinationY + rand() % f.jitterY;
    const int x = f.destinationX + rand() % f.jitterX;
    additiveBlit(backBuffer, introFragmentPicture, kWidth, kFragmentWidth, x, y, f.sourceX, f.sourceY, f.width,
                 f.height, kHeight, kFragmentHeight);
  }
}

bool firstPatternRow(uint32_t row) { return musicPosition == 0 && musicRow == row; }

void freePicture(uint16_t*& picture) {
  std::free(picture);
  picture = nullptr;
}

}  // namespace

void introTick() {
  introCounter = introCounter + 1;
  if (introCounter % 2 == 0) introScroll = introScroll + introScrollSpeed;
  if (introCounter == kIntroTextBackTick) {
    introBackground = 2;
    introScrollSpeed = -kTextRowPixels;
  }
  if (introCounter == kIntroFragmentsTick) {
    introTextOff = 1;
    introFragmentsOn = 1;
    introBackground = 1;
  }
  if (introCounter == kIntroDoneTick) introDone = 1;
}

int32_t introTextReadOffset(int32_t scroll) {
  if (scroll < 0) return 0;
  return scroll > kTextLastOffset ? kTextLastOffset : scroll;
}

int introDarkenLevel(int32_t counter) {
  const float angle = static_cast<float>(counter) * kPiF / 180.0f;
  return static_cast<int>(15.0f * vmath::sin(angle) + 16.0f);
}

void drawIntroFrame() {
  clearViewport();
  std::memcpy(backBuffer, introBackgrounds[introBackground], kScreenBytes);
  if (introFragmentsOn) drawFragments();
  if (firstPatternRow(kFlashRow)) {
    const int firstRow = rand() % kFlashRowJitter;
    additiveSpan(backBuffer + kFlashFirstScreenRow * kWidth, introFlashPicture + firstRow * kWidth,
                 kFlashRows * kWidth);
  } else if (!introTextOff) {
    additiveSpan(backBuffer, introTextPicture + introTextReadOffset(introScroll), kScreenPixels);
  }
  if (firstPatternRow(kScrollStartRow)) introScrollSpeed = kTextRowPixels;
  if (musicPosition == 0 && musicRow < kFadedRows) {
    applyFades();
  } else {
    darkenPixels(backBuffer, kScreenPixels, introDarkenLevel(introCounter));
  }
}

void loadIntroPictures() {
  vrk_loadPackedRaw_15bpp(&introBackgrounds[0], "datas\\pic001.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&introBackgrounds[1], "datas\\introcss.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&introBackgrounds[2], "datas\\crame.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&introFlashPicture, "datas\\phrase1.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&introTextPicture, "datas\\introtxt.vpk", size_t{kWidth} * kIntroTextRows * 2);
  vrk_loadPackedRaw_15bpp(&introFragmentPicture, "datas\\css.vpk", size_t{kFragmentWidth} * kFragmentHeight * 2);
}

void runIntroPictures() {
  fadeInFromBlack(kOpeningFadeSpeed);
  tickHook = introTick;
  tickCount = 0;
  while (!escapeHeld() && !introDone) {
    drawIntroFrame();
    pollMusicStatus();
    if (backspaceHeld()) drawDebugOverlay();
    waitRetrace();
    presentFrame();
  }
}

void freeIntroPictures() {
  for (uint16_t*& picture : introBackgrounds) freePicture(picture);
  freePicture(introFlashPicture);
  freePicture(introTextPicture);
  freePicture(introFragmentPicture);
}

void resetIntroPictures() {
  freeIntroPictures();
  introCounter = kIntroCounterStart;
  introScroll = 0;
  introScrollSpeed = 0;
  introBackground = 0;
  introTextOff = 0;
  introFragmentsOn = 0;
  introDone = 0;
}

}  // namespace vrk
