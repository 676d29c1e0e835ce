// Raster state shared by every drawing routine: the three routine slots chosen per face,
// the textures and colour of the face being drawn, and the wireframe parameters.
#pragma once

#include <cstdint>

#include "core/scene_record.h"

namespace vrk {

using FaceProc = void (*)(Face* face);                                // clips, projects, calls polygonProc
using PolygonProc = void (*)(Vertex* a, Vertex* b, Vertex* c);        // clips to the view, calls triangleProc
using TriangleProc = void (*)(Vertex* a, Vertex* b, Vertex* c);       // scan-converts one screen triangle

extern FaceProc faceProc;          // current face routine
extern PolygonProc polygonProc;    // current polygon routine
extern TriangleProc triangleProc;  // current triangle routine
extern int32_t renderType;         // render type of the face being drawn
extern Texture* currentTexture;    // material's texture slot
extern Texture* secondTexture;     // material's second texture slot
extern uint16_t flatColor;         // RGB555 colour of render type 1
extern int32_t forceRenderType;    // non-zero: every face is drawn as forcedRenderType
extern int32_t forcedRenderType;   // render type used while forceRenderType is set
extern int32_t lineIntensity;      // additive line intensity of the wireframe types
extern float wireOffset;           // offset of the thick wireframe lines
extern float fogScale;             // 255 / fogDistance, recomputed every drawn frame
extern uint32_t fillerCalls;       // triangle-routine calls and line draws since the reset
extern uint32_t facesDrawn;        // faces of the last rasterizeScene that reached a filler or a line

// Restores the start values (empty slots, no forced type).
void resetRasterState();

}  // namespace vrk
