// Logos and title dissolve: the third part of the show.
#include "parts/logos.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/timer.h"
#include "effects/mixing.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

LogosState logosPart;

namespace {

// Only the first 200 rows of the logo picture are copied; drawLogoFrame clears the 40 rows below
// them.
constexpr int kLogoRows = 200;
constexpr uint32_t kLogoEndRow = 120;    // the logo shows while the row is below this
constexpr uint32_t kTitleEndRow = 141;   // the first title shows while the row is below this
constexpr int kFadeSpeed = 4;

// True while the key with this scan code is down in keyState.
bool keyHeld(int code) { return keyState[code] != 0; }

// The closing steps of every frame of this part.
void endLogoFrame() {
  // The music is polled first, so the musicRow and musicPosition tests of runLogos see this
  // frame's status. Fades are applied before the debug overlay, so the overlay is never faded, and
  // the retrace is waited for before presenting.
  pollMusicStatus();
  applyFades();
  if (backspaceHeld()) drawDebugOverlay();
  waitRetrace();
  presentFrame();
}

void drawLogoFrame() {
  // The back buffer below row 200 is cleared: 40 rows × 320 pixels × 2 bytes = 25600 bytes.
  std::memset(backBuffer + kLogoRows * kScreenWidth, 0, size_t{kScreenHeight - kLogoRows} * kScreenWidth * 2);
  std::memcpy(backBuffer, logosPart.logoPicture, size_t{kLogoRows} * kScreenWidth * 2);
}

}  // namespace

void drawLogoDissolveFrame() {
  // Both titles are mixed under the mask into logoBuffer_32, which is then converted to RGB555 in
  // the back buffer. The mask is changed on each call, so every frame advances the dissolve.
  maskedDissolve32(logosPart.logoVemo_32, logosPart.logoTarvidel_32, logosPart.logoMask, logosPart.logoBuffer_32,
                   kScreenPixels);
  convert32To15(logosPart.logoBuffer_32, backBuffer, kScreenPixels);
}

void loadLogos() {
  uint8_t* palette = nullptr;
  // Only the mask's 8-bit values are kept; the palette that comes with them is freed at once.
  vrk_loadPackedRaw_8bpp(&palette, &logosPart.logoMask, "datas\\logomask.vpk", kScreenPixels);
  std::free(palette);
  logosPart.logoPicture = loadPicture15("datas\\logoc4.vpk", kScreenPixels);
  logosPart.logoTitle1 = loadPicture15("datas\\videl2.vpk", kScreenPixels);
  logosPart.logoTitle2 = loadPicture15("datas\\vemo6.vpk", kScreenPixels);
  logosPart.logoTarvidel_32 = allocatePicture32("malloc failure - logoTarvidel_32\n");
  logosPart.logoVemo_32 = allocatePicture32("malloc failure - logoVemo_32\n");
  logosPart.logoBuffer_32 = allocatePicture32("malloc failure - logoBuffer_32\n");
  // The titles are converted to 32-bit pixels once at load for the dissolve. The RGB555 logoTitle1
  // is still copied directly in the second phase.
  convert15To32(logosPart.logoTitle1, logosPart.logoTarvidel_32, kScreenPixels);
  convert15To32(logosPart.logoTitle2, logosPart.logoVemo_32, kScreenPixels);
}

void runLogos() {
  fadeInFromWhite(kFadeSpeed);
  // The first phase ends on Escape, on Q, or when the music reaches row 120.
  while (!escapeHeld() && !keyHeld(kKeyQ) && musicRow < kLogoEndRow) {
    drawLogoFrame();
    endLogoFrame();
  }
  // Escape leaves the part at once, while Q only moves on to the title.
  if (escapeHeld()) return;
  fadeInFromBlack(kFadeSpeed);
  // W ends the title early; otherwise it shows until row 141.
  while (!escapeHeld() && !keyHeld(kKeyW) && musicRow < kTitleEndRow) {
    std::memcpy(backBuffer, logosPart.logoTitle1, kScreenBytes);
    endLogoFrame();
  }
  // The dissolve runs while the music stays in its first position; only Escape stops it sooner.
  while (!escapeHeld() && musicPosition == 0) {
    drawLogoDissolveFrame();
    endLogoFrame();
  }
}

void resetLogos() {
  // freeBuffer ignores null pointers and nulls each one, so a reset after a partial load frees
  // nothing twice.
  freeBuffer(logosPart.logoMask);
  freeBuffer(logosPart.logoPicture);
  freeBuffer(logosPart.logoTitle1);
  freeBuffer(logosPart.logoTitle2);
  freeBuffer(logosPart.logoTarvidel_32);
  freeBuffer(logosPart.logoVemo_32);
  freeBuffer(logosPart.logoBuffer_32);
  logosPart = LogosState{};
}

}  // namespace vrk
