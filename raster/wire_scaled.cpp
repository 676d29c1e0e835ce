// Wire faces at the remaster scale, drawn with the 320x240 line routines.
#include "raster/wire_scaled.h"

#include <cstdlib>

#include "core/engine_state.h"
#include "raster/clip.h"
#include "raster/raster_math.h"
#include "raster/raster_state.h"
#include "raster/wire.h"
#include "video/remaster.h"

namespace vrk {

// At scale 1 the routine is returned unchanged. Otherwise it is compared by address with the two
// wire routines, and any other routine is returned as it came.
void (*scaledLineRoutine(void (*face)(Face*)))(Face*) {
  if (boundScale() == 1) return face;
  if (face == drawWireFace) return drawWireFaceScaled;
  if (face == drawWireFaceFog) return drawWireFaceFogScaled;
  return face;
}

// Edge i runs from corner i to corner i + 1, and the last edge wraps to corner 0 to close the
// outline. With n = 2, for example, the edge, its copy 2 pixels right and its copy 2 pixels down
// are each drawn as 2 lines one pixel apart.
void drawWireFaceScaled(Face* face) {
  const int n = boundScale();
  const float step = static_cast<float>(n);
  Vertex* corners;
  const int count = clipFaceNearForLines(face, corners);
  for (int i = 0; i < count; ++i) {
    const Vertex& c = corners[i];
    const Vertex& d = corners[i + 1 == count ? 0 : i + 1];
    // The edge, its copy one 320x240 pixel right and its copy one down, as drawWireFace draws them.
    clipParallelLines(truncToInt(c.sx + step), truncToInt(c.sy), truncToInt(d.sx + step), truncToInt(d.sy), n);
    clipParallelLines(truncToInt(c.sx), truncToInt(c.sy), truncToInt(d.sx), truncToInt(d.sy), n);
    clipParallelLines(truncToInt(c.sx), truncToInt(c.sy + step), truncToInt(d.sx), truncToInt(d.sy + step), n);
  }
}

// wireOffset is widened by n only for this face. The loop starts at 1, so count corners give count
// - 1 segments and no edge back to corner 0.
void drawWireFaceFogScaled(Face* face) {
  const int n = boundScale();
  const float kept = wireOffset;
  wireOffset = kept * static_cast<float>(n);
  Vertex* corners;
  const int count = clipFaceNearFarForLines(face, corners);
  for (int i = 1; i < count; ++i) {
    const float x0 = corners[i - 1].sx, y0 = corners[i - 1].sy, x1 = corners[i].sx, y1 = corners[i].sy;
    // Each copy k moves across the minor axis. With n = 3, a mostly horizontal segment is drawn at
    // y0, y0 + 1 and y0 + 2.
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    for (int k = 0; k < n; ++k) {
      const float dx = xMajor ? 0.0f : static_cast<float>(k);
      const float dy = xMajor ? static_cast<float>(k) : 0.0f;
      drawThickLine(x0 + dx, y0 + dy, x1 + dx, y1 + dy);
    }
  }
  // The 320x240 offset is put back for the routines and faces that follow.
  wireOffset = kept;
}

}  // namespace vrk
