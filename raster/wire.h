// Wireframe faces and additive lines: every pixel a line touches gets lineIntensity added to
// each of its three channels, saturating at 31 (raster/line_runs.h).
#pragma once

#include <cstdint>

#include "core/scene_record.h"
#include "raster/line_runs.h"

namespace vrk {

void drawWireFace(Face* face);          // render type 0: each edge as three lines
void drawWireFaceFog(Face* face);       // render type 20: thick lines, cut at fogDistance
void drawTexturedWireFace(Face* face);  // render type 50: type 3 fill, then the type 0 edges

// Clips the segment to the view rectangle and draws it with drawLine.
void clipLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// count lines one pixel apart across the minor axis (x0..x1 as wide as y0..y1 or wider: one
// row apart, else one column), each as clipLine draws it.
void clipParallelLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t count);
// Additive Bresenham line, the end point (x1, y1) excluded; pixels outside the view rectangle
// are left alone. drawLinePlain, the reference, tests and touches the line's pixels one by one.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void drawLinePlain(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Three strokes: the segment and the segment moved wireOffset right and left.
// drawThickLine walks the rows of the three strokes together; drawThickLinePlain, the
// reference, draws one stroke after the other through addLineRunsPlain.
void drawThickLine(float x0, float y0, float x1, float y1);
void drawThickLinePlain(float x0, float y0, float x1, float y1);
// Additive line drawn row by row as horizontal runs; y0 <= y1.
void drawSpanLine(float x0, float y0, float x1, float y1);

}  // namespace vrk
