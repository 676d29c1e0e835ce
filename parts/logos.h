// Logos and title dissolve: a logo picture, a first title picture, then a dissolve into a
// second title picture in which every pixel starts its own cross-fade at a moment given
// by a mask picture. The phases follow the rows of the first music pattern.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kKeyQ = 0x10;  // scan code of Q: ends the logo phase
constexpr int kKeyW = 0x11;  // scan code of W: ends the first title phase

extern uint8_t* logoMask;         // 320 x 240 dissolve mask (its palette is discarded); changed by the dissolve
extern uint16_t* logoPicture;     // 320 x 240 RGB555 logo; its first 200 rows are shown
extern uint16_t* logoTitle1;      // 320 x 240 RGB555 first title picture (videl2)
extern uint16_t* logoTitle2;      // 320 x 240 RGB555 second title picture (vemo6)
extern uint8_t* logoTarvidel_32;  // 320 x 240 32-bit pixels: the first title picture
extern uint8_t* logoVemo_32;      // 320 x 240 32-bit pixels: the second title picture
extern uint8_t* logoBuffer_32;    // 320 x 240 32-bit pixels: the dissolve's output

// Draws one dissolve step into the back buffer (the mask and the progress move on).
void drawLogoDissolveFrame();

// Frees the pictures and buffers (the show keeps them to the end) and restores the start
// values (tests).
void resetLogos();

}  // namespace vrk
