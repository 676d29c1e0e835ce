// Texture fields of the scene recipes: functions of the texel (x, y in 0 to 255) giving a
// value from 0 to 1 that a colour ramp turns into the 256 x 256 texture; a negative value
// is index 0 (black, transparent in masks and flares).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/vrkdata/common.h"

namespace vrk::data {

using TextureField = std::function<double(int, int)>;

// Fractal value noise, zoom cells across (and tileable with that period).
TextureField noiseField(uint32_t seed, double zoom);
// Riveted metal panels of 64 texels with dark seams.
TextureField panelField(uint32_t seed);
// A sum of sines.
TextureField plasmaField(uint32_t seed);
// Environment map: a bright highlight up and left, a horizon band, dark below.
TextureField envField(double spot);
// Masks: negative (index 0, black, transparent) in the holes.
TextureField grateMask(int cell, int bar);
// A lens flare of the given rays, negative where it is black.
TextureField flareField(int rays, uint32_t seed);
// The text centred on a faint noise background.
TextureField textField(const std::string& text, double background);
// Black to the colour to white, for the flare pictures.
Ramp flareRamp(uint32_t rgb);

}  // namespace vrk::data
