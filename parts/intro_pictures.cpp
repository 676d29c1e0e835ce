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
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

IntroPicturesState introPart;

namespace {

constexpr int kFragmentWidth = 160;
constexpr int kFragmentHeight = 120;
constexpr int32_t kTextRowPixels = kScreenWidth;  // one text row per scroll step
// The last offset at which a whole screen still fits in the text picture. With a 320 × 240 screen
// it is (2400 − 240) × 320 = 691200.
constexpr int32_t kTextLastOffset = (kIntroTextRows - kScreenHeight) * kScreenWidth;
constexpr int kFlashFirstScreenRow = 20;
constexpr int kFlashRows = 200;
// With a jitter of 0 to 5, the flash reads the phrase's rows jitter to 199 + jitter, at most row
// 204, and draws them on screen rows 20 to 219.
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
// Each jitter is a rand divisor, so it must be at least 1. The first fragment, for example, lands
// at x 22 to 24 and y 148 to 149.
constexpr Fragment kFragments[] = {
    {53, 7, 60, 16, 22, 3, 148, 2},
    {36, 30, 93, 25, 31, 2, 180, 3},
    {29, 63, 110, 51, 0, 2, 145, 3},
};

void drawFragments() {
  for (const Fragment& f : kFragments) {
    const int y = f.destinationY + rand() % f.jitterY;
    const int x = f.destinationX + rand() % f.jitterX;
    additiveBlit(backBuffer, introPart.introFragmentPicture, kScreenWidth, kFragmentWidth, x, y, f.sourceX, f.sourceY,
                 f.width, f.height, kScreenHeight, kFragmentHeight);
  }
}

bool firstPatternRow(uint32_t row) { return musicPosition == 0 && musicRow == row; }

}  // namespace

void introTick() {
  introPart.introCounter = introPart.introCounter + 1;
  // The scroll moves on even counter values only, so it advances by one speed step every second
  // tick. The speed stays 0 until row 13 sets it.
  if (introPart.introCounter % 2 == 0) introPart.introScroll = introPart.introScroll + introPart.introScrollSpeed;
  if (introPart.introCounter == kIntroTextBackTick) {
    introPart.introBackground = 2;
    // The text now scrolls back, and the scroll may go below 0; introTextReadOffset turns that
    // into the top of the text.
    introPart.introScrollSpeed = -kTextRowPixels;
  }
  if (introPart.introCounter == kIntroFragmentsTick) {
    introPart.introTextOff = 1;
    introPart.introFragmentsOn = 1;
    introPart.introBackground = 1;
  }
  if (introPart.introCounter == kIntroDoneTick) introPart.introDone = 1;
}

int32_t introTextReadOffset(int32_t scroll) {
  if (scroll < 0) return 0;
  // For example, a scroll of −640 reads from 0, and any scroll past kTextLastOffset reads from
  // kTextLastOffset.
  return scroll > kTextLastOffset ? kTextLastOffset : scroll;
}

int introDarkenLevel(int32_t counter) {
  const float angle = static_cast<float>(counter) * kPiF / 180.0f;
  // Counter 90 gives 31 and 270 gives 1. The starting −25 gives trunc(15 × −0.42 + 16) = 9.
  return static_cast<int>(15.0f * vmath::sin(angle) + 16.0f);
}

void drawIntroFrame() {
  clearViewport();
  std::memcpy(backBuffer, introPart.introBackgrounds[introPart.introBackground], kScreenBytes);
  if (introPart.introFragmentsOn) drawFragments();
  // During row 10 of the first pattern every frame shows the flash, at a new jitter each time, in
  // place of the text.
  if (firstPatternRow(kFlashRow)) {
    const int firstRow = rand() % kFlashRowJitter;
    additiveSpan(backBuffer + kFlashFirstScreenRow * kScreenWidth,
                 introPart.introFlashPicture + firstRow * kScreenWidth, kFlashRows * kScreenWidth);
  } else if (!introPart.introTextOff) {
    additiveSpan(backBuffer, introPart.introTextPicture + introTextReadOffset(introPart.introScroll), kScreenPixels);
  }
  // Until this row the speed is 0, so the text stays at its top.
  if (firstPatternRow(kScrollStartRow)) introPart.introScrollSpeed = kTextRowPixels;
  // Rows 0 to 21 of the first pattern get the screen fades; every later row, in any position, gets
  // the pulse instead.
  if (musicPosition == 0 && musicRow < kFadedRows) {
    applyFades();
  } else {
    darkenPixels(backBuffer, kScreenPixels, introDarkenLevel(introPart.introCounter));
  }
}

void loadIntroPictures() {
  introPart.introBackgrounds[0] = loadPicture15("datas\\pic001.vpk", kScreenPixels);
  introPart.introBackgrounds[1] = loadPicture15("datas\\introcss.vpk", kScreenPixels);
  introPart.introBackgrounds[2] = loadPicture15("datas\\crame.vpk", kScreenPixels);
  introPart.introFlashPicture = loadPicture15("datas\\phrase1.vpk", kScreenPixels);
  introPart.introTextPicture = loadPicture15("datas\\introtxt.vpk", kScreenWidth * kIntroTextRows);
  introPart.introFragmentPicture = loadPicture15("datas\\css.vpk", kFragmentWidth * kFragmentHeight);
}

void runIntroPictures() {
  fadeInFromBlack(kOpeningFadeSpeed);
  tickHook = introTick;
  tickCount = 0;
  // Besides escape, the loop ends when the hook sets introDone at counter 1680, which is 1705
  // ticks after the start value −25.
  while (!escapeHeld() && !introPart.introDone) {
    drawIntroFrame();
    pollMusicStatus();
    if (backspaceHeld()) drawDebugOverlay();
    waitRetrace();
    presentFrame();
  }
}

void freeIntroPictures() {
  for (uint16_t*& picture : introPart.introBackgrounds) freeBuffer(picture);
  freeBuffer(introPart.introFlashPicture);
  freeBuffer(introPart.introTextPicture);
  freeBuffer(introPart.introFragmentPicture);
}

void resetIntroPictures() {
  freeIntroPictures();
  // The fresh state puts introCounter back at −25 and clears the flags, so a new run replays every
  // phase.
  introPart = IntroPicturesState{};
}

}  // namespace vrk
