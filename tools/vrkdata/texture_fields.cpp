// Texture fields of the scene recipes.
#include "tools/vrkdata/texture_fields.h"

#include <cmath>
#include <memory>
#include <vector>

#include "tools/vrkdata/font.h"
#include "tools/vrkdata/pictures.h"

namespace vrk::data {

TextureField noiseField(uint32_t seed, double zoom) {
  return [=](int x, int y) { return fbm(x / 256.0 * zoom, y / 256.0 * zoom, seed, 5, static_cast<int>(zoom)); };
}

TextureField panelField(uint32_t seed) {
  return [=](int x, int y) {
    const double n = fbm(x / 32.0, y / 32.0, seed, 4, 8);
    // x & 63 is the position within a 64-texel plate, so the first 3 texels of each plate in
    // either direction form the seam; a seam wins over a rivet.
    const bool seam = (x & 63) < 3 || (y & 63) < 3;
    // A rivet is every texel whose squared distance from (8, 8) in its plate is below 6: offset
    // (2, 1) gives 5 and counts, while (2, 2) gives 8 and does not.
    const bool rivet = ((x & 63) - 8) * ((x & 63) - 8) + ((y & 63) - 8) * ((y & 63) - 8) < 6;
    return seam ? 0.05 : (rivet ? 0.95 : 0.3 + n * 0.45);
  };
}

TextureField plasmaField(uint32_t seed) {
  return [=](int x, int y) {
    // Every term has a whole number of periods across the texture in u and v, so the plasma tiles;
    // the seed only shifts phases.
    const double u = x / 256.0 * kTwoPi, v = y / 256.0 * kTwoPi;
    const double s = dsin(u * 2 + seed) + dsin(v * 3) + dsin((u + v) * 2) + dsin((u - v) * 3 + seed * 0.1);
    return 0.5 + 0.5 * dsin(s * 1.3);
  };
}

// Environment map: a bright highlight up and left, a horizon band, dark below.
TextureField envField(double spot) {
  return [=](int x, int y) {
    const double dx = (x - 100) / 128.0, dy = (y - 90) / 128.0;
    // This peaks at 1 on texel (100, 90) and halves where the squared distance is 1/30 in units of
    // 128 texels, about 23 texels away.
    const double highlight = 1.0 / (1.0 + 30.0 * (dx * dx + dy * dy));
    const double horizon = 0.35 * smoothstep(0.2, 0.0, std::fabs((y - 150) / 256.0));
    const double base = 0.15 + 0.25 * (1.0 - y / 256.0);
    return clamp01(base + horizon + highlight * spot);
  };
}

// Masks: negative (index 0, black, transparent) in the holes.
TextureField grateMask(int cell, int bar) {
  return [=](int x, int y) { return ((x % cell) < bar || (y % cell) < bar) ? 1.0 : -1.0; };
}

TextureField flareField(int rays, uint32_t seed) {
  // The flare is painted once, when the field is made; the shared buffer keeps it alive in every
  // copy of the returned function.
  Image img = paintFlare(256, Color{1, 1, 1}, rays, seed);
  auto px = std::make_shared<std::vector<double>>(65536);
  for (int i = 0; i < 65536; ++i) (*px)[i] = clamp01(img.px[i].r * 0.85);
  // Texels whose scaled red is 0 or below become -1, which is index 0, so the flare's black
  // surround is transparent.
  return [px](int x, int y) { return (*px)[y * 256 + x] <= 0.0 ? -1.0 : (*px)[y * 256 + x]; };
}

TextureField textField(const std::string& text, double background) {
  Image img(256, 256);
  drawTextCentered(img, text, 100, 8, Color{1, 1, 1}, 0.25);
  auto px = std::make_shared<std::vector<double>>(65536);
  for (int i = 0; i < 65536; ++i) (*px)[i] = img.px[i].r;
  return [px, background](int x, int y) {
    return clamp01(background + fbm(x / 64.0, y / 64.0, 5, 3, 4) * 0.2 + (*px)[y * 256 + x] * 0.7);
  };
}

Ramp flareRamp(uint32_t rgb) { return Ramp{{hexColor(0x000000), hexColor(rgb) * 0.5, hexColor(rgb), hexColor(0xFFFFFF)}}; }

}  // namespace vrk::data
