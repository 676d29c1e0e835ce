// Intro part 4 pictures: a picture fades in from black and cross-fades slowly into a
// second one, which grey static covers more and more; a third picture follows under
// static that thins out, with a flicker, until a white fade at the end of the second
// pattern.
#pragma once

#include <cstdint>

namespace vrk {

// State of the intro part 4 pictures part.
struct IntroPart4State {
  uint16_t* part4Suicide = nullptr;            // 320 x 240 RGB555: the first picture
  uint16_t* part4Necro = nullptr;              // 320 x 240 RGB555: the second picture
  uint16_t* part4Cyborg = nullptr;             // 320 x 240 RGB555: the third picture
  uint8_t* introPart4Pic1_32 = nullptr;        // 320 x 240 32-bit pixels: the first picture
  uint8_t* introPart4Pic2_32 = nullptr;        // 320 x 240 32-bit pixels: the second picture
  uint8_t* introPart4ConvertBuffer = nullptr;  // 320 x 240 32-bit pixels: the cross-fade's output
  volatile int32_t part4Fast = 0;              // +1 per tick
  volatile int32_t part4Slow = 0;              // +1 on every tick whose tickCount is a multiple of 6
  volatile int32_t part4WhiteFadeLatch = 0;    // 1 once the closing white fade was started
};
extern IntroPart4State introPart4;  // the one instance

// The tick hook: counts, and starts the white fade once from position 1, row 27 on.
void part4Tick();

// The cross-fade frame's picture for part4Fast: from the first picture at 1 towards the
// second, converted into the back buffer.
void drawPart4CrossFade();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadIntroPart4Pictures();
void runIntroPart4Pictures();
void freeIntroPart4Pictures();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetIntroPart4Pictures();

}  // namespace vrk
