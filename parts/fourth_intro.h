// Intro part 4 pictures: a picture fades in from black and cross-fades slowly into a
// second one, which grey static covers more and more; a third picture follows under
// static that thins out, with a flicker, until a white fade at the end of the second
// pattern.
#pragma once

#include <cstdint>

namespace vrk {

extern uint16_t* part4Suicide;               // 320 x 240 RGB555: the first picture
extern uint16_t* part4Necro;                 // 320 x 240 RGB555: the second picture
extern uint16_t* part4Cyborg;                // 320 x 240 RGB555: the third picture
extern uint8_t* introPart4Pic1_32;           // 320 x 240 32-bit pixels: the first picture
extern uint8_t* introPart4Pic2_32;           // 320 x 240 32-bit pixels: the second picture
extern uint8_t* introPart4ConvertBuffer;     // 320 x 240 32-bit pixels: the cross-fade's output
extern volatile int32_t part4Fast;           // +1 per tick
extern volatile int32_t part4Slow;           // +1 on every tick whose tickCount is a multiple of 6
extern volatile int32_t part4WhiteFadeLatch; // 1 once the closing white fade was started

// The tick hook: counts, and starts the white fade once from position 1, row 27 on.
void part4Tick();

// The cross-fade frame's picture for part4Fast: from the first picture at 1 towards the
// second, converted into the back buffer.
void drawPart4CrossFade();

// Frees every buffer, the 32-bit pictures included, and restores the start values (tests).
void resetIntroPart4Pictures();

}  // namespace vrk
