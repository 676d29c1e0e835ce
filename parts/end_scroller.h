// The end scroller: a tall text picture scrolling up over a still picture until Escape.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kScrollPictureRows = 1966;   // rows of "endscrbk", 320 pixels each
constexpr int32_t kScrollCycle = 3452;     // ticks of one scroll cycle (half rows)
constexpr int kGhostLastRow = 1728;        // the ghost copy starts at this row at most

extern uint16_t* endScrollPicture;     // "endscrbk": 320 x 1966 RGB555
extern uint16_t* endScrollBackground;  // "image03": 320 x 200 RGB555
extern uint8_t* endScrollBuffer2;      // 153600 bytes, allocated and freed but not used
extern volatile int32_t scrollPosition;  // scroll in half rows, 0 to 3451

// Tick hook: one half row further, wrapping at the end of the cycle.
void scrollTick();

// Releases nothing; restores the start values above (tests).
void resetEndScroller();

}  // namespace vrk
