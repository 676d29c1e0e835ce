// One-time engine initialisation and the FPU precision it sets for the whole run.
#pragma once

namespace vrk {

// Keyboard, FPU precision, fogScale, start values, the 320x240 video mode and back
// buffer, the fade tables and noise buffers, the 2D effect tables.
void engineInit();

// Saves the x87 control word and clears its precision-control field (24-bit mantissa);
// rounding and exception masks stay. On x86-64 the float code runs on SSE, which this
// word does not affect (float arithmetic is single precision by its type there); the
// x87 word is still saved, set and restored for long double code. Elsewhere both are
// no-ops.
void fpuSetSinglePrecision();
// Loads the saved control word again; does nothing before fpuSetSinglePrecision ran.
void fpuRestore();

// Forgets the saved word (restoring it first when one is saved).
void resetFpuState();

}  // namespace vrk
