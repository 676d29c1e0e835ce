// Palette fog tables.
#include "image/fog_table.h"

#include <cstdlib>

#include "core/errors.h"
#include "video/framebuffer.h"

namespace vrk {

// Entry j is the share of the palette colour kept at fog level j. The values fall from 0.98 at
// level 0 to zero, and the last four entries keep nothing, so the top levels come out as the pure
// fog colour.
const float fogCurve[kFogLevels] = {
    0.980469f, 0.964844f, 0.949219f, 0.933594f, 0.917969f, 0.906250f, 0.886719f, 0.875000f,
    0.859375f, 0.843750f, 0.832031f, 0.816406f, 0.804688f, 0.792969f, 0.777344f, 0.765625f,
    0.750000f, 0.738281f, 0.726563f, 0.714844f, 0.703125f, 0.687500f, 0.679688f, 0.667969f,
    0.652344f, 0.644531f, 0.632813f, 0.621094f, 0.609375f, 0.601563f, 0.589844f, 0.578125f,
    0.566406f, 0.558594f, 0.550781f, 0.546875f, 0.539063f, 0.535156f, 0.527344f, 0.523438f,
    0.515625f, 0.511719f, 0.507813f, 0.500000f, 0.496094f, 0.492188f, 0.484375f, 0.480469f,
    0.472656f, 0.468750f, 0.464844f, 0.460938f, 0.453125f, 0.449219f, 0.445313f, 0.441406f,
    0.437500f, 0.429688f, 0.425781f, 0.421875f, 0.417969f, 0.414063f, 0.410156f, 0.402344f,
    0.402344f, 0.394531f, 0.390625f, 0.386719f, 0.382813f, 0.378906f, 0.375000f, 0.371094f,
    0.367188f, 0.363281f, 0.359375f, 0.355469f, 0.351563f, 0.347656f, 0.343750f, 0.339844f,
    0.335938f, 0.335938f, 0.332031f, 0.328125f, 0.324219f, 0.320313f, 0.316406f, 0.312500f,
    0.312500f, 0.308594f, 0.304688f, 0.300781f, 0.296875f, 0.292969f, 0.289063f, 0.289063f,
    0.285156f, 0.281250f, 0.277344f, 0.277344f, 0.273438f, 0.269531f, 0.265625f, 0.265625f,
    0.261719f, 0.257813f, 0.257813f, 0.253906f, 0.250000f, 0.246094f, 0.246094f, 0.242188f,
    0.238281f, 0.234375f, 0.234375f, 0.230469f, 0.226563f, 0.226563f, 0.222656f, 0.218750f,
    0.218750f, 0.214844f, 0.214844f, 0.210938f, 0.207031f, 0.207031f, 0.203125f, 0.199219f,
    0.199219f, 0.195313f, 0.195313f, 0.191406f, 0.191406f, 0.187500f, 0.183594f, 0.183594f,
    0.179688f, 0.175781f, 0.175781f, 0.175781f, 0.171875f, 0.167969f, 0.167969f, 0.164063f,
    0.164063f, 0.160156f, 0.160156f, 0.156250f, 0.156250f, 0.152344f, 0.152344f, 0.148438f,
    0.148438f, 0.144531f, 0.144531f, 0.140625f, 0.140625f, 0.136719f, 0.136719f, 0.132813f,
    0.132813f, 0.128906f, 0.128906f, 0.125000f, 0.125000f, 0.121094f, 0.121094f, 0.117188f,
    0.117188f, 0.113281f, 0.113281f, 0.109375f, 0.109375f, 0.109375f, 0.105469f, 0.105469f,
    0.101563f, 0.101563f, 0.101563f, 0.097656f, 0.097656f, 0.093750f, 0.093750f, 0.093750f,
    0.089844f, 0.089844f, 0.085938f, 0.085938f, 0.085938f, 0.082031f, 0.082031f, 0.078125f,
    0.078125f, 0.078125f, 0.074219f, 0.074219f, 0.070313f, 0.070313f, 0.070313f, 0.066406f,
    0.066406f, 0.062500f, 0.062500f, 0.062500f, 0.062500f, 0.058594f, 0.058594f, 0.054688f,
    0.054688f, 0.054688f, 0.050781f, 0.050781f, 0.050781f, 0.046875f, 0.046875f, 0.046875f,
    0.042969f, 0.042969f, 0.042969f, 0.039063f, 0.039063f, 0.039063f, 0.035156f, 0.035156f,
    0.035156f, 0.031250f, 0.031250f, 0.031250f, 0.031250f, 0.027344f, 0.027344f, 0.023438f,
    0.023438f, 0.023438f, 0.023438f, 0.019531f, 0.019531f, 0.019531f, 0.015625f, 0.015625f,
    0.015625f, 0.015625f, 0.011719f, 0.011719f, 0.011719f, 0.007813f, 0.007813f, 0.007813f,
    0.007813f, 0.003906f, 0.003906f, 0.003906f, 0.000000f, 0.000000f, 0.000000f, 0.000000f,
};

namespace {

// One channel blended toward the fog: the difference is formed first, all in single
// precision, cut toward zero.
inline int fogChannel(float component, float fog, float keep) {
  // With keep 0.75, mix is 0.25: component 200 blended toward fog 0 gives 200 + (0 - 200) * 0.25 =
  // 150. With keep 0 the result is the fog channel itself, and with keep 1 it is the component.
  const float mix = 1.0f - keep;
  return static_cast<int>(component + (fog - component) * mix);
}

}  // namespace

// Row i holds palette index i at all 256 levels, so the entry sits at i * kFogLevels + j. The
// palette must hold 768 bytes and the table 65536 words. The fog colour is read once, here, so
// later fog colour changes reach a table only when it is filled again.
void fillFogTable(uint16_t* table, const uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    const float red = palette[i * 3];
    const float green = palette[i * 3 + 1];
    const float blue = palette[i * 3 + 2];
    uint16_t* row = table + i * kFogLevels;
    for (int j = 0; j < kFogLevels; ++j) {
      const int r = fogChannel(red, fogColor[0], fogCurve[j]);
      const int g = fogChannel(green, fogColor[1], fogCurve[j]);
      const int b = fogChannel(blue, fogColor[2], fogCurve[j]);
      // Each blended channel keeps its top five bits, packed with red in bits 10-14, green in bits
      // 5-9 and blue in bits 0-4. For example, red 150 becomes 18 (150 >> 3), and 18 << 10 places
      // it in the red bits.
      row[j] = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
  }
}

// slot->palette must already be loaded, because the fill reads it.
void buildFogTable(Texture* slot) {
  auto* table = static_cast<uint16_t*>(std::malloc(kFogTableBytes));
  // A failed allocation goes to fatalError, so the steps below are reached only with a table.
  if (!table) fatalError("malloc failure - fogTable in buildFogTable\n");
  slot->fogTable = table;
  // The scene's memUsed is charged at allocation. With no current scene, nothing is counted.
  if (currentScene) currentScene->memUsed += kFogTableBytes;
  fillFogTable(table, slot->palette);
}

}  // namespace vrk
