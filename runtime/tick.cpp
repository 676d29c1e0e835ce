// The tick: counters, fades and the current part's hook, once per display refresh.
#include "runtime/tick.h"

#include "core/scene_record.h"
#include "core/timer.h"
#include "video/fades.h"

namespace vrk {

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

}  // namespace vrk
