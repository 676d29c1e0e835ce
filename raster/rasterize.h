// Drawing the current scene's sorted draw list into the back buffer: the render-type table
// that fills the three routine slots, the face dispatch and the lens flares.
#pragma once

#include <cstdint>

#include "core/scene_record.h"
#include "raster/raster_state.h"

namespace vrk {

enum RenderType : int32_t {
  RENDER_WIRE = 0,
  RENDER_FLAT = 1,
  RENDER_TEXTURE = 2,
  RENDER_TEXTURE_PERSPECTIVE = 3,
  RENDER_ENVMAP = 4,
  RENDER_TEXTURE_ADD = 5,
  RENDER_TEXTURE_PERSPECTIVE_ADD = 6,
  RENDER_ENVMAP_ADD = 7,
  RENDER_TEXTURE_ENVMAP = 8,
  RENDER_TEXTURE_ENVMAP_ALT = 9,
  RENDER_TEXTURE_MASK = 12,
  RENDER_TEXTURE_PERSPECTIVE_MASK = 13,
  RENDER_WIRE_FOG = 20,
  RENDER_TEXTURE_FOG = 22,
  RENDER_TEXTURE_PERSPECTIVE_FOG = 23,
  RENDER_TEXTURE_PERSPECTIVE_WIRE = 50,
};

// The routines of one render type. The wireframe types (0, 20, 50) have no polygon and
// triangle routine: their face routine draws lines or sets the other slots itself.
struct RenderRoutines {
  FaceProc face;
  PolygonProc polygon;   // null: the slot keeps its value
  TriangleProc triangle; // null: the slot keeps its value
};

// The routines of a render type, or null for a value that is not in the table.
const RenderRoutines* findRenderRoutines(int32_t type);

// Draws the draw list of currentScene, farthest entry first. Recomputes fogScale.
void rasterizeScene();
// Selects the routines for one face from its material (or forcedRenderType) and draws it.
// A type outside the table reuses the slots of the face or flare drawn before; while no face
// has set them yet, the face is skipped.
void dispatchFace(Face* face);
// Draws an omni light as an additive textured quad through polygonProc.
void drawFlare(OmniLight* light);

// The texture slot of the current scene with that index, or null when there is none.
Texture* sceneTextureSlot(int32_t index);

}  // namespace vrk
