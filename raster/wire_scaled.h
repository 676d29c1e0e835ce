// Wireframes of the remaster mode: a frame N times 320x240 drawn with the stroke weight and
// brightness of the 320x240 lines. A 320x240 line becomes N lines one pixel apart across its
// minor axis, and the one-pixel copies of a wire edge move N pixels, so every 320x240 pixel
// a line touched is an N x N block touched once.
#pragma once

#include "core/scene_record.h"

namespace vrk {

// The routine that draws what face draws, at the scale of the frame: the two line routines
// have scaled ones while the remaster target is bound; every other routine is its own
// (drawTexturedWireFace asks for the scaled edges itself).
void (*scaledLineRoutine(void (*face)(Face*)))(Face*);

void drawWireFaceScaled(Face* face);     // drawWireFace at the bound scale
void drawWireFaceFogScaled(Face* face);  // drawWireFaceFog at the bound scale

}  // namespace vrk
