// The per-tick counters, the tick hook and the key-down flags.
#include "core/timer.h"

namespace vrk {

volatile uint8_t keyState[128];
volatile int32_t tickCount = 0;
volatile int32_t vblCount = 0;
volatile int32_t timerFrame = 0;
TickHook tickHook = emptyTickHook;

void emptyTickHook() {}

void resetTimer() {
  for (auto& key : keyState) key = 0;
  tickCount = 0;
  vblCount = 0;
  timerFrame = 0;
  tickHook = emptyTickHook;
}

}  // namespace vrk
