// One reset for all of the show's process-wide state, for the program's start-up, the
// tests and the tools.
#pragma once

namespace vrk {

// Releases what every part, the sector mode and every layer below holds and brings all of
// their state back to the values the program starts with, top layer first: the parts, the
// sector mode, the runtime (music and sound kit, debug font, FPU), the effects, the
// engine's picture readers, the raster state, the video (fades, back buffer, VESA), the
// platform (headless display, virtual clock) and the core (engine values, scene record
// bookkeeping, timer, settings).
void resetShowState();

}  // namespace vrk
