// The sound kit's set-up screen: choose the audio output in the window. Enter accepts,
// Escape (or closing the window) leaves. It is shown whatever the sound mode; "-ns"
// preselects no sound. Without a window nobody can answer it: the keys held by --hold at
// that moment are taken, then the choice is accepted.
#include <cstring>
#include <vector>

#include "program/sound_setup.h"

#include "core/constants.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "runtime/debug_overlay.h"

namespace vrk {
namespace {

constexpr uint8_t kKeyEnter = 0x1C;
constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint16_t kBarColor = 0x0010;       // dark blue
constexpr uint16_t kSelectedColor = 0x7C00;  // red

// The output's rate is the device's (the browser's page runs at its own), so none is named.
const char* const kChoices[] = {"Audio output (stereo)", "No sound"};

void fillRect(std::vector<uint16_t>& pixels, int x, int y, int w, int h, uint16_t color) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) pixels[static_cast<size_t>(row) * kScreenWidth + col] = color;
}

void drawScreen(std::vector<uint16_t>& pixels, const uint8_t* font, int selected) {
  std::fill(pixels.begin(), pixels.end(), 0);
  fillRect(pixels, 0, 0, kScreenWidth, 14, kBarColor);
  for (int i = 0; i < 2; ++i) fillRect(pixels, 20, 68 + 21 * i, 280, 11, i == selected ? kSelectedColor : kBarColor);
  if (!font) return;
  drawTextOnto(pixels.data(), kScreenWidth, kScreenHeight, font, 1, 1, "VRK - Sound set-up");
  drawTextOnto(pixels.data(), kScreenWidth, kScreenHeight, font, 6, 7, "Choose the sound output:");
  for (int i = 0; i < 2; ++i) {
    drawTextOnto(pixels.data(), kScreenWidth, kScreenHeight, font, 6, 10 + 3 * i, i == selected ? ">" : " ");
    drawTextOnto(pixels.data(), kScreenWidth, kScreenHeight, font, 8, 10 + 3 * i, kChoices[i]);
  }
  drawTextOnto(pixels.data(), kScreenWidth, kScreenHeight, font, 2, 30, "Up/Down: choose   Enter: accept   Esc: exit");
}

}  // namespace

// Returns false when the user left the screen; useDevice tells the chosen output.
bool runSoundSetupScreen(bool& useDevice) {
  int selected = soundMode == 0 ? 1 : 0;
  Display& display = platformDisplay();
  const bool shown = display.interactive();
  std::vector<uint8_t> font(kFontBytes);
  const bool haveFont = shown && readFontFile(font.data());
  std::vector<uint16_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  if (shown) display.setMode(kScreenWidth, kScreenHeight, 15);
  bool drawn = false;
  for (;;) {
    if (shown) {
      drawScreen(pixels, haveFont ? font.data() : nullptr, selected);
      display.present(reinterpret_cast<const uint8_t*>(pixels.data()), kScreenWidth, kScreenHeight, 15);
      // The window takes keys from here on: the page stops saying it is loading.
      if (!drawn) setPreparingText("");
      drawn = true;
    }
    bool closed = false;
    for (const KeyEvent& event : takeKeyEvents(closed)) {
      if (!event.down) continue;
      if (event.key.code == kKeyEnter) {
        useDevice = selected == 0;
        // The screen stays in view while the show loads (seconds on a slow machine): the
        // choice is seen to be taken.
        if (shown) setPreparingText("starting the show");
        return true;
      }
      if (event.key.code == 1) return false;
      if (event.key.code == kKeyUp || event.key.code == kKeyDown) selected = 1 - selected;
    }
    if (closed) return false;
    if (!shown) {
      useDevice = selected == 0;
      return true;
    }
    platformSleep(15);
  }
}

}  // namespace vrk
