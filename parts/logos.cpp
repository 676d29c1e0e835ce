// Logos and title dissolve: the third part of the show.
#include "parts/logos.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/timer.h"
#include "effects/mixing.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

uint8_t* logoMask = nullptr;
uint16_t* logoPicture = nullptr;
uint16_t* logoTitle1 = nullptr;
uint16_t* logoTitle2 = nullptr;
uint8_t* logoTarvidel_32 = nullptr;
uint8_t* logoVemo_32 = nullptr;
uint8_t* logoBuffer_32 = nullptr;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kScreenPixels = kWidth * kHeight;
constexpr size_t kScreenBytes = kScreenPixels * 2;
constexpr size_t kPicture32Bytes = size_t{kScreenPixels} * 4;
constexpr int kLogoRows = 200;
constexpr uint32_t kLogoEndRow = 120;    // the logo shows while the row is below this
constexpr uint32_t kTitleEndRow = 141;   // the first title shows while the row is below this
constexpr int kFadeSpeed = 4;

uint8_t* allocatePicture32(const char* failure) {
  auto* picture = static_cast<uint8_t*>(std::malloc(kPicture32Bytes));
  if (!picture) fatalError(failure);
  return picture;
}

bool keyHeld(int code) { return keyState[code] != 0; }

// The closing steps of every frame of this part.
void endLogoFrame() {
  pollMusicStatus();
  applyFades();
  if (backspaceHeld()) drawDebugOverlay();
  waitRetrace();
  presentFrame();
}

void drawLogoFrame() {
  std::memset(backBuffer + kLogoRows * kWidth, 0, size_t{kHeight - kLogoRows} * kWidth * 2);
  std::memcpy(backBuffer, logoPicture, size_t{kLogoRows} * kWidth * 2);
}

void freeBuffer(auto*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

}  // namespace

void drawLogoDissolveFrame() {
  maskedDissolve32(logoVemo_32, logoTarvidel_32, logoMask, logoBuffer_32, kScreenPixels);
  convert32To15(logoBuffer_32, backBuffer, kScreenPixels);
}

void loadLogos() {
  uint8_t* palette = nullptr;
  vrk_loadPackedRaw_8bpp(&palette, &logoMask, "datas\\logomask.vpk", kScreenPixels);
  std::free(palette);
  vrk_loadPackedRaw_15bpp(&logoPicture, "datas\\logoc4.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&logoTitle1, "datas\\videl2.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&logoTitle2, "datas\\vemo6.vpk", kScreenBytes);
  logoTarvidel_32 = allocatePicture32("malloc failure - logoTarvidel_32\n");
  logoVemo_32 = allocatePicture32("malloc failure - logoVemo_32\n");
  logoBuffer_32 = allocatePicture32("malloc failure - logoBuffer_32\n");
  convert15To32(logoTitle1, logoTarvidel_32, kScreenPixels);
  convert15To32(logoTitle2, logoVemo_32, kScreenPixels);
}

void runLogos() {
  fadeInFromWhite(kFadeSpeed);
  while (!escapeHeld() && !keyHeld(kKeyQ) && musicRow < kLogoEndRow) {
    drawLogoFrame();
    endLogoFrame();
  }
  if (escapeHeld()) return;
  fadeInFromBlack(kFadeSpeed);
  while (!escapeHeld() && !keyHeld(kKeyW) && musicRow < kTitleEndRow) {
    std::memcpy(backBuffer, logoTitle1, kScreenBytes);
    endLogoFrame();
  }
  while (!escapeHeld() && musicPosition == 0) {
    drawLogoDissolveFrame();
    endLogoFrame();
  }
}

void resetLogos() {
  freeBuffer(logoMask);
  freeBuffer(logoPicture);
  freeBuffer(logoTitle1);
  freeBuffer(logoTitle2);
  freeBuffer(logoTarvidel_32);
  freeBuffer(logoVemo_32);
  freeBuffer(logoBuffer_32);
}

}  // namespace vrk
