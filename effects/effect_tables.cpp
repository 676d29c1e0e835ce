// The 2D effect tables built once at engine start.
#include "effects/effect_tables.h"

#include "effects/mixing.h"
#include "video/framebuffer.h"

namespace vrk {

void initEffectTables() {
  const int pixelCount = screenWidth * screenHeight;
  InitializeTransparence();
  InitializeDisparitionSaturation(pixelCount);
  InitializeMaskTransparence(pixelCount);
  InitializeTwirl(screenWidth, screenHeight);
}

}  // namespace vrk
