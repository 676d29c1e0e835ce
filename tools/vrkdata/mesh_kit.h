// The mesh kit of the scene recipes: meshes built from parametric surfaces, boxes and
// corridor pieces in the file's axes (z up), and animation keys sampled from closed paths.
// Faces turn their front (the side of (B - A) x (C - A)) towards where they are meant to
// be seen from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/vrkdata/writer3ds.h"

namespace vrk::data {

// ---- Mesh building ----

// Appends a vertex with its mapping; returns its index.
uint16_t addVertex(MeshDef& m, Vec3 p, float u, float v);
void addTri(MeshDef& m, uint16_t a, uint16_t b, uint16_t c, int material);
// A quad p0..p3, counter-clockwise seen from its front.
void addQuad(MeshDef& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, int material, float uMax = 1, float vMax = 1);
// A grid over a parametric surface, front on the side of dP/du x dP/dv (or the other with flip).
void addSurface(MeshDef& m, int nu, int nv, const std::function<Vec3(double, double)>& at, int material, bool flip,
                float uRepeat = 1, float vRepeat = 1);
// Axis-aligned box with shared corners (smooth normals for environment maps), outward.
void addBox(MeshDef& m, Vec3 c, Vec3 half, int material);
// Axis-aligned box, outward, each face a grid of tiles no larger than tile, mapped once per
// tile. A large face drawn whole is sorted by the depth of its middle and can cover nearer
// small objects; tiles keep each face's depth local.
void addTiledBox(MeshDef& m, Vec3 c, Vec3 half, float tile, int material);
// The point at longitude s and latitude t (both 0 to 1) of the ellipsoid of radii r about c.
Vec3 spherical(Vec3 c, Vec3 r, double s, double t);
void addSphere(MeshDef& m, Vec3 c, Vec3 r, int nu, int nv, int material);
// Torus around the axis z through c (tilt turns it about x), outward.
void addTorus(MeshDef& m, Vec3 c, double big, double small, int nu, int nv, int material, double tilt = 0);
// A straight corridor along x from x0 to x1, seen from inside.
// With openEnds the left wall leaves both end pieces open and the last piece has no floor or
// ceiling, so that four such corridors join at square corners.
void addCorridor(MeshDef& m, float x0, float x1, int pieces, float halfWidth, float height, int wallMat, int floorMat,
                 int ceilingMat, int panelMat, bool openEnds = false);

// ---- Animation keys ----

// A spin about a file axis, turns full turns over the frames (keys every step frames).
std::vector<RotKeyDef> spin(int frames, int step, Vec3 axis, double turns);
// A swing: angle = amplitude x sin(cycles x 2 pi x f / frames).
std::vector<RotKeyDef> swing(int frames, int step, Vec3 axis, double amplitude, int cycles);
// Position keys every step frames, at(t) with t = frame / frames.
std::vector<PosKeyDef> path(int frames, int step, const std::function<Vec3(double)>& at);
std::vector<ScalarKeyDef> scalarPath(int frames, int step, const std::function<double(double)>& at);
// A circle of the radius about centre at the height, bobbing twice per turn; t in turns.
Vec3 orbit(double t, double radius, double height, double wobble, Vec3 centre = {});
// "Camera01" with position and target keys every step frames.
CameraDef makeCamera(int frames, int step, const std::function<Vec3(double)>& eye,
                     const std::function<Vec3(double)>& look);
LightDef makeLight(const std::string& name, Vec3 color, std::vector<PosKeyDef> keys);

}  // namespace vrk::data
