// The per-tick counters and the tick itself.
#include "runtime/timer.h"

#include <cstring>

#include "engine/scene.h"
#include "platform/platform.h"
#include "video/fades.h"

namespace vrk {

volatile uint8_t keyState[128];
volatile int32_t tickCount = 0;
volatile int32_t vblCount = 0;
volatile int32_t timerFrame = 0;
TickHook tickHook = emptyTickHook;

void emptyTickHook() {}

void onTick() {
  // Without a current scene there are no frames to wrap to; timerFrame only counts.
  int32_t frame = timerFrame + 1;
  if (currentScene && currentScene->nbrframe > 0) {
    if (frame < 0) frame = currentScene->nbrframe - 1;
    if (frame >= currentScene->nbrframe) frame = 0;
  }
  timerFrame = frame;
  tickCount = tickCount + 1;
  vblCount = vblCount + 1;
  stepFades();
  tickHook();
}

void keyboardInstall() {
  for (auto& key : keyState) key = 0;
  setKeyboardInstalled(true);
}

void keyboardRestore() { setKeyboardInstalled(false); }

void waitRetrace() { platformWaitRetrace(); }

void resetTimer() {
  for (auto& key : keyState) key = 0;
  tickCount = 0;
  vblCount = 0;
  timerFrame = 0;
  tickHook = emptyTickHook;
}

}  // namespace vrk
