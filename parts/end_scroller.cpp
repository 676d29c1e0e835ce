// The end scroller: the text picture scrolls up one row every two ticks over "image03",
// added with jitter, an occasional ghost copy, grey static and a light flicker, until
// Escape.
#include "parts/end_scroller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/timer.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

EndScrollerState endScrollerPart;

namespace {

constexpr int kBackgroundPixels = kWidePixels;
constexpr int kGhostPixels = kScreenWidth * 238;
constexpr int kScrollPicturePixels = kScreenWidth * kScrollPictureRows;  // 629120
constexpr size_t kBuffer2Bytes = 153600;

// The scroll picture from (row, column), counted as one run of pixels.
const uint16_t* scrollSource(int row, int column) {
  return endScrollerPart.endScrollPicture + static_cast<size_t>(row) * kScreenWidth + column;
}

void drawScrollFrame() {
  const int jitter = musicRow % 8 == 0 ? rand() % 16 : 0;
  const size_t screenPixels = static_cast<size_t>(screenWidth) * screenHeight;
  std::memset(backBuffer, 0, screenPixels * sizeof(uint16_t));
  std::memcpy(backBuffer, endScrollerPart.endScrollBackground, kBackgroundPixels * sizeof(uint16_t));
  // The tick hook may move scrollPosition while the frame is drawn, so it is read once and both
  // the main run and the ghost row use that same snapshot.
  const int32_t position = endScrollerPart.scrollPosition;  // one read: the tick may move it meanwhile
  // The position counts half rows, so the picture advances one row every two ticks; the start
  // column is 0 to 2, plus up to 15 more on rows that are multiples of 8, and it carries into
  // later rows because the source is read as one run.
  additiveSpan(backBuffer, scrollSource(position / 2, rand() % 3 + jitter), kScreenPixels);
  if (rand() % 7 == 0) {
    // Ghost row is (position + 0..7) / 2, capped at 1728; the 238-row ghost run then ends at row
    // 1728 + 238 = 1966, the last row of the picture.
    const int row = std::min((rand() % 8 + position) / 2, kGhostLastRow);
    additiveSpan(backBuffer, scrollSource(row, 0), kGhostPixels);
  }
  if (rand() % 15 == 0) {
    const int speckOdds = 2 + rand() % 5;
    const int rowOdds = 3 + rand() % 3;
    addNoise(rowOdds, speckOdds);
  }
}

}  // namespace

// Runs on each tick once runEndScroller installs it; 3451 wraps to 0, so the scroll row stays
// within 0 to 1725.
void scrollTick() { endScrollerPart.scrollPosition = (endScrollerPart.scrollPosition + 1) % kScrollCycle; }

void loadEndScroller() {
  endScrollerPart.endScrollPicture = loadPicture15("datas\\endscrbk.vpk", kScrollPicturePixels);
  endScrollerPart.endScrollBackground = loadPicture15("datas\\image03.vpk", kBackgroundPixels);
  endScrollerPart.endScrollBuffer2 = static_cast<uint8_t*>(std::malloc(kBuffer2Bytes));
  if (!endScrollerPart.endScrollBuffer2) fatalError("malloc failure - endScrollBuffer2\n");
}

void runEndScroller() {
  // Scrolling starts only here; freeEndScroller puts the empty hook back before the buffers are
  // freed.
  tickHook = scrollTick;
  while (!escapeHeld()) {
    drawScrollFrame();
    pollMusicStatus();
    whitenPixels(backBuffer, screenWidth * screenHeight, rand() % 4);
    finishFrame();
  }
  std::printf("scroll length : %d\n", static_cast<int>(endScrollerPart.scrollPosition));
  std::fflush(stdout);
}

void freeEndScroller() {
  tickHook = emptyTickHook;
  freeBuffer(endScrollerPart.endScrollPicture);
  freeBuffer(endScrollerPart.endScrollBackground);
  freeBuffer(endScrollerPart.endScrollBuffer2);
}

// Frees the same three buffers as freeEndScroller without touching tickHook, then
// value-initialises the state so pointers are null and the position is 0.
void resetEndScroller() {
  freeBuffer(endScrollerPart.endScrollPicture);
  freeBuffer(endScrollerPart.endScrollBackground);
  freeBuffer(endScrollerPart.endScrollBuffer2);
  endScrollerPart = EndScrollerState{};
}

}  // namespace vrk
