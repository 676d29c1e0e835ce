// Time and input: the per-tick counters, the tick hook and the key-down flags.
// The tick runs on the main thread (the platform delivers it), never concurrently.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kKeyEscape = 1;      // scan code of Escape
constexpr int kKeyBackspace = 14;  // scan code of Backspace

using TickHook = void (*)();

extern volatile uint8_t keyState[128];  // 1 while the key of that scan code is down
extern volatile int32_t tickCount;      // +1 per tick; parts reset it when they start
extern volatile int32_t vblCount;       // +1 per tick; the debug overlay resets it
extern volatile int32_t timerFrame;     // +1 per tick, wrapped to the current scene's frames
extern TickHook tickHook;               // called at the end of every tick

void emptyTickHook();

// Restores the start values of the counters, the hook and the key flags.
void resetTimer();

}  // namespace vrk
