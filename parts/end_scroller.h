// The end scroller: a tall text picture scrolling up over a still picture until Escape.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kScrollPictureRows = 1966;   // rows of "endscrbk", 320 pixels each
constexpr int32_t kScrollCycle = 3452;     // ticks of one scroll cycle (half rows)
constexpr int kGhostLastRow = 1728;        // the ghost copy starts at this row at most

// State of the end scroller part.
struct EndScrollerState {
  uint16_t* endScrollPicture = nullptr;     // "endscrbk": 320 x 1966 RGB555
  uint16_t* endScrollBackground = nullptr;  // "image03": 320 x 200 RGB555
  uint8_t* endScrollBuffer2 = nullptr;      // 153600 bytes, allocated and freed but not used
  volatile int32_t scrollPosition = 0;      // scroll in half rows, 0 to 3451
};
extern EndScrollerState endScrollerPart;  // the one instance

// Tick hook: one half row further, wrapping at the end of the cycle.
void scrollTick();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadEndScroller();
void runEndScroller();
void freeEndScroller();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetEndScroller();

}  // namespace vrk
