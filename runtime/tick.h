// The tick: what runs once per display refresh, called by the sound kit's timer.
#pragma once

namespace vrk {

// One display refresh: advances the counters, steps the fades and calls tickHook.
void onTick();

}  // namespace vrk
