// The draw loop over the sorted draw list.
#include "raster/rasterize.h"

namespace vrk {

// FIXME: the rasterizer is not built yet; nothing is drawn.
void rasterizeScene() {}

}  // namespace vrk
