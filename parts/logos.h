// Logos and title dissolve: a logo picture, a first title picture, then a dissolve into a
// second title picture in which every pixel starts its own cross-fade at a moment given
// by a mask picture. The phases follow the rows of the first music pattern.
#pragma once

#include <cstdint>

namespace vrk {

// State of the logos part.
struct LogosState {
  uint8_t* logoMask = nullptr;         // 320 x 240 dissolve mask (its palette is discarded); changed by the dissolve
  uint16_t* logoPicture = nullptr;     // 320 x 240 RGB555 logo; its first 200 rows are shown
  uint16_t* logoTitle1 = nullptr;      // 320 x 240 RGB555 first title picture (videl2)
  uint16_t* logoTitle2 = nullptr;      // 320 x 240 RGB555 second title picture (vemo6)
  uint8_t* logoTarvidel_32 = nullptr;  // 320 x 240 32-bit pixels: the first title picture
  uint8_t* logoVemo_32 = nullptr;      // 320 x 240 32-bit pixels: the second title picture
  uint8_t* logoBuffer_32 = nullptr;    // 320 x 240 32-bit pixels: the dissolve's output
};
extern LogosState logosPart;  // the one instance

// Draws one dissolve step into the back buffer (the mask and the progress move on).
void drawLogoDissolveFrame();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadLogos();
void runLogos();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetLogos();

}  // namespace vrk
