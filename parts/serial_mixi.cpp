// The serial and mixi still pictures. The serial picture fades in after the oeil scene,
// stays on screen while the next parts load, and is held by a second run until the music
// moves on; the mixi picture follows the acces scene.
#include "parts/serial_mixi.h"

#include <cstdlib>
#include <cstring>

#include "core/timer.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

SerialMixiState serialMixiPart;

namespace {

constexpr int kMixiPixels = kWidePixels;
constexpr int kMixiTop = 10;  // first screen row of the mixi picture

// One frame of the serial picture: the picture over the whole screen, the fades, the
// music status, the overlay on top of everything.
void presentSerialFrame() {
  std::memcpy(backBuffer, serialMixiPart.serialPicture, kScreenPixels * sizeof(uint16_t));
  applyFades();
  pollMusicStatus();
  if (backspaceHeld()) drawDebugOverlay();
  waitRetrace();
  presentFrame();
}

}  // namespace

void loadSerialPicture() {
  serialMixiPart.serialPicture = loadPicture15("datas\\serial.vpk", kScreenPixels);
}

// Lasts as long as the fade-in: 32 steps of 4 ticks.
void runSerialPictureFirst() {
  fadeInFromBlack(4);
  while (!escapeHeld() && fadeRunning(Fade::InFromBlack)) presentSerialFrame();
}

// Holds the picture until the music reaches position 14, then frees it. The status is
// read before the first test: the loads since the first run may have taken the music
// there already, and then nothing is presented.
void runSerialPictureSecond() {
  pollMusicStatus();
  while (!escapeHeld() && musicPosition < kSerialEndPosition) presentSerialFrame();
  freeBuffer(serialMixiPart.serialPicture);
}

void loadMixiPicture() { serialMixiPart.mixiPicture = loadPicture15("datas\\mixi.vpk", kMixiPixels); }

void runMixiPicture() {
  fadeInFromWhite(5);
  while (!escapeHeld() && musicPosition < kMixiEndPosition) {
    std::memset(backBuffer, 0, static_cast<size_t>(screenWidth) * screenHeight * sizeof(uint16_t));
    std::memcpy(backBuffer + kMixiTop * screenWidth, serialMixiPart.mixiPicture, kMixiPixels * sizeof(uint16_t));
    pollMusicStatus();
    if (backspaceHeld()) drawDebugOverlay();
    finishFrame();
  }
}

void freeMixiPicture() { freeBuffer(serialMixiPart.mixiPicture); }

void resetSerialMixi() {
  freeBuffer(serialMixiPart.serialPicture);
  freeBuffer(serialMixiPart.mixiPicture);
  serialMixiPart = SerialMixiState{};
}

}  // namespace vrk
