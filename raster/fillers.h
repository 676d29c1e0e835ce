// The triangle routines (the routine slot triangleProc): each scan-converts one screen
// triangle whose corners the polygon routines have cut to the view rectangle.
#pragma once

#include "core/scene_record.h"

namespace vrk {

// Flat and affine fillers.
void fillFlat(Vertex* a, Vertex* b, Vertex* c);         // render type 1: flatColor
void fillFlatPreview(Vertex* a, Vertex* b, Vertex* c);  // sector-mode visibility pass: flatColor
void fillTexture(Vertex* a, Vertex* b, Vertex* c);      // 2: texture by u, v
void fillEnv(Vertex* a, Vertex* b, Vertex* c);          // 4: texture by the environment coordinates
void fillTextureAdd(Vertex* a, Vertex* b, Vertex* c);   // 5 and flares: texture added to the picture
void fillEnvAdd(Vertex* a, Vertex* b, Vertex* c);       // 7: environment map added to the picture
void fillTextureEnv(Vertex* a, Vertex* b, Vertex* c);   // 8, 9: texture plus added environment map
void fillTextureMask(Vertex* a, Vertex* b, Vertex* c);  // 12: texture where the mask is not 0

// Perspective-correct fillers (the vertices carry uOverZ, vOverZ, oneOverZ in spare).
void fillPersp(Vertex* a, Vertex* b, Vertex* c);      // 3, 50
void fillPerspAdd(Vertex* a, Vertex* b, Vertex* c);   // 6
void fillPerspMask(Vertex* a, Vertex* b, Vertex* c);  // 13

// Fog fillers of 8-bit textures (fog level in intensity[3]).
void fillTextureFog(Vertex* a, Vertex* b, Vertex* c);  // 22
void fillPerspFog(Vertex* a, Vertex* b, Vertex* c);    // 23

// Texture helpers shared by the fillers: a pointer only when the slot holds that kind of picture.
const uint16_t* texels16Of(const Texture* texture);
// The mask plane of render types 12 and 13: the 16-bit texture stored right after the
// current one (128 KB further), when the scene holds one there; null otherwise.
const uint16_t* maskPlaneOf(const Texture* texture);

}  // namespace vrk
