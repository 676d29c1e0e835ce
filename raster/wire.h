// Wireframe faces and additive lines: every pixel a line touches gets lineIntensity added to
// each of its three channels, saturating at 31.
#pragma once

#include <cstdint>

#include "core/scene_record.h"

namespace vrk {

void drawWireFace(Face* face);          // render type 0: each edge as three lines
void drawWireFaceFog(Face* face);       // render type 20: thick lines, cut at fogDistance
void drawTexturedWireFace(Face* face);  // render type 50: type 3 fill, then the type 0 edges

// Clips the segment to the view rectangle and draws it with drawLine.
void clipLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Additive Bresenham line, the end point (x1, y1) excluded.
void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Three strokes: the segment and the segment moved wireOffset right and left.
// drawThickLine walks the rows of the three strokes together; drawThickLinePlain draws one
// stroke after the other, pixel by pixel.
void drawThickLine(float x0, float y0, float x1, float y1);
void drawThickLinePlain(float x0, float y0, float x1, float y1);
// Additive line drawn row by row as horizontal runs; y0 <= y1.
void drawSpanLine(float x0, float y0, float x1, float y1);

// One additive pixel update (bit 15 counts as red 32).
inline uint16_t addLineIntensity(uint16_t pixel, int32_t intensity) {
  int32_t red = (pixel >> 10) + intensity;
  int32_t green = ((pixel >> 5) & 31) + intensity;
  int32_t blue = (pixel & 31) + intensity;
  if (red > 31) red = 31;
  if (green > 31) green = 31;
  if (blue > 31) blue = 31;
  return static_cast<uint16_t>(red << 10 | green << 5 | blue);
}

// addLineIntensity on count pixels in a row: eight at a time (SSE2) for intensities 0 to 31,
// where every step fits a 16-bit lane; addLineIntensityRunPlain is the pixel loop.
void addLineIntensityRun(uint16_t* pixels, int32_t count, int32_t intensity);
void addLineIntensityRunPlain(uint16_t* pixels, int32_t count, int32_t intensity);

// Columns first..last of a row, inclusive; empty when first > last.
struct PixelRun {
  int32_t first, last;
};

// The touches of up to kMaxLineRuns runs in one row of width pixels: each pixel gets
// addLineIntensity once for every run covering it. A run lies in the row (first >= 0 and
// last < width) or is empty. addLineRunsPlain touches run after run, pixel by pixel;
// addLineRuns adds up the touches of each pixel first (for intensities 0 to 31 k touches of
// intensity i give what one touch of k x i gives, the channels saturating at 31) and updates
// eight pixels at a time (SSE2).
constexpr int kMaxLineRuns = 3;
void addLineRuns(uint16_t* row, int32_t width, const PixelRun* runs, int count, int32_t intensity);
void addLineRunsPlain(uint16_t* row, int32_t width, const PixelRun* runs, int count, int32_t intensity);

}  // namespace vrk
