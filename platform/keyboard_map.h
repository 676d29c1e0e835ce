// Translation of keyboard positions to the PC set-1 make codes that keyState is indexed by.
// Positions are USB HID keyboard usages, which is also how SDL numbers its scancodes.
#pragma once

#include <cstdint>

namespace vrk {

struct ScanCode {
  uint8_t code;   // set-1 make code, 0 when the key has none
  bool extended;  // sent after the 0xE0 prefix; shares the flag of the plain key's code
};

// The set-1 make code of a USB HID keyboard usage (SDL_Scancode value).
ScanCode scanCodeFromUsbUsage(int usage);

// Applies one key transition to keyState as the keyboard interrupt handler does: the 0xE0
// prefix of an extended key is a break code for entry 0x60, then the key's own code is
// recorded under the plain key's index.
void applyKeyTransition(ScanCode key, bool down);

// The scan code of a key name used by the scripted key holds ("escape", "backspace",
// "space", "enter", "up", a letter or a digit), or of a decimal scan code; 0 if unknown.
int scanCodeFromName(const char* name);

}  // namespace vrk
