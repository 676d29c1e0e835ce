// Drawing the current scene's sorted draw list into the back buffer.
#pragma once

namespace vrk {

// Draws the draw list of currentScene, farthest entry first.
void rasterizeScene();

}  // namespace vrk
