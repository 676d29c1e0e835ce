// The pictures of the show parts ("datas\*.vpk"): backgrounds, text pictures, overlays,
// the dissolve mask and the displacement maps.
#pragma once

#include "tools/vrkdata/common.h"

namespace vrk::data {

void writePictures(Output& out);

// Reusable painters, also used for scene textures.
Image paintBackdrop(int width, int height, const Ramp& ramp, uint32_t seed, double zoom);
Image paintPlasma(int width, int height, const Ramp& ramp, uint32_t seed, double zoom, bool tileable);
Image paintFlare(int size, Color color, int rays, uint32_t seed);

}  // namespace vrk::data
