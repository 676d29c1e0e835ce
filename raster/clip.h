// Face routines (faceProc: near and far clipping, projection) and polygon routines
// (polygonProc: view-rectangle clipping, fan of triangles). Each works on copies of the
// vertices in fixed scratch arrays and carries exactly the attributes its render types use.
#pragma once

#include "core/scene_record.h"

namespace vrk {

// Scratch arrays: a clipped triangle has at most 5 corners after the near and far planes and
// at most 7 after the four sides of the view rectangle.
constexpr int kClipCapacity = 8;

// Face routines: copy the face's vertices, clip at depth 1.0, project, call polygonProc.
void nearClipUV(Face* face);     // carries u, v
void nearClipEnv(Face* face);    // carries the environment coordinates
void nearClipUVEnv(Face* face);  // carries both
// Also clip at fogDistance, set the fog level fogScale x depth and fan the corners.
void nearFarClipUV(Face* face);     // carries u, v
void nearFarClipUVFog(Face* face);  // carries u, v and the fog level

// Polygon routines: clip to the view rectangle and call triangleProc for a fan of triangles.
void clipPolygonUV(Vertex* a, Vertex* b, Vertex* c);
void clipPolygonEnv(Vertex* a, Vertex* b, Vertex* c);
void clipPolygonUVEnv(Vertex* a, Vertex* b, Vertex* c);
void clipPolygonPersp(Vertex* a, Vertex* b, Vertex* c);  // prepares uOverZ, vOverZ, oneOverZ first
void clipPolygonUVFog(Vertex* a, Vertex* b, Vertex* c);
void clipPolygonPerspFog(Vertex* a, Vertex* b, Vertex* c);

// The corners of a face clipped at depth 1.0 (and, for the second, at fogDistance) and
// projected, carrying only the view position; used by the wireframe faces. Returns the
// number of corners (0 when nothing is left) and points corners at the scratch array.
int clipFaceNearForLines(Face* face, Vertex*& corners);
int clipFaceNearFarForLines(Face* face, Vertex*& corners);

}  // namespace vrk
