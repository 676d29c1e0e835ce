// The 2D effect tables built once at engine start.
#pragma once

namespace vrk {

// Transparency, saturation fade, masked transparency and twirl tables for the current
// screen (screenWidth x screenHeight), in that order. Called once by engine
// initialisation after the video mode and the fade tables are set up.
void initEffectTables();

}  // namespace vrk
