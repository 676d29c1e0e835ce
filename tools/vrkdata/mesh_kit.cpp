// The mesh kit: surfaces, boxes, corridors and animation keys for the scene recipes.
#include "tools/vrkdata/mesh_kit.h"

#include <algorithm>
#include <cmath>

#include "tools/vrkdata/common.h"

namespace vrk::data {

// ---- Mesh building ----

uint16_t addVertex(MeshDef& m, Vec3 p, float u, float v) {
  m.vertices.push_back(p);
  m.u.push_back(u);
  m.v.push_back(v);
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

void addTri(MeshDef& m, uint16_t a, uint16_t b, uint16_t c, int material) {
  m.faces.push_back({a, b, c, static_cast<uint16_t>(material)});
}

// A quad p0..p3, counter-clockwise seen from its front.
void addQuad(MeshDef& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, int material, float uMax, float vMax) {
  const uint16_t a = addVertex(m, p0, 0, 0), b = addVertex(m, p1, uMax, 0), c = addVertex(m, p2, uMax, vMax),
                 d = addVertex(m, p3, 0, vMax);
  addTri(m, a, b, c, material);
  addTri(m, a, c, d, material);
}

// A grid over a parametric surface, front on the side of dP/du x dP/dv (or the other with flip).
void addSurface(MeshDef& m, int nu, int nv, const std::function<Vec3(double, double)>& at, int material, bool flip,
                float uRepeat, float vRepeat) {
  const uint16_t base = static_cast<uint16_t>(m.vertices.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      const double s = static_cast<double>(i) / nu, t = static_cast<double>(j) / nv;
      addVertex(m, at(s, t), static_cast<float>(s * uRepeat), static_cast<float>(t * vRepeat));
    }
  auto idx = [&](int i, int j) { return static_cast<uint16_t>(base + j * (nu + 1) + i); };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const uint16_t a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
      if (flip) {
        addTri(m, a, c, b, material);
        addTri(m, a, d, c, material);
      } else {
        addTri(m, a, b, c, material);
        addTri(m, a, c, d, material);
      }
    }
}

// Axis-aligned box with shared corners (smooth normals for environment maps), outward.
void addBox(MeshDef& m, Vec3 c, Vec3 half, int material) {
  uint16_t v[8];
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{c.x + ((i & 1) ? half.x : -half.x), c.y + ((i & 2) ? half.y : -half.y), c.z + ((i & 4) ? half.z : -half.z)};
    v[i] = addVertex(m, p, (i & 1) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f);
  }
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    addTri(m, v[q[0]], v[q[1]], v[q[2]], material);
    addTri(m, v[q[0]], v[q[2]], v[q[3]], material);
  }
}

// Axis-aligned box, outward, each face a grid of tiles no larger than tile.
void addTiledBox(MeshDef& m, Vec3 c, Vec3 half, float tile, int material) {
  auto tiles = [&](float h) { return std::max(1, static_cast<int>(std::ceil(2 * h / tile))); };
  const int nx = tiles(half.x), ny = tiles(half.y), nz = tiles(half.z);
  // Each face: its corner, the two edge vectors (u x v points outward) and their tile counts.
  struct Face {
    Vec3 o, u, v;
    int nu, nv;
  };
  const float x0 = c.x - half.x, y0 = c.y - half.y, z0 = c.z - half.z, x1 = c.x + half.x, y1 = c.y + half.y,
              z1 = c.z + half.z, dx = 2 * half.x, dy = 2 * half.y, dz = 2 * half.z;
  const Face faces[6] = {
      {{x0, y0, z1}, {dx, 0, 0}, {0, dy, 0}, nx, ny},   // top
      {{x0, y1, z0}, {dx, 0, 0}, {0, -dy, 0}, nx, ny},  // bottom
      {{x0, y0, z0}, {dx, 0, 0}, {0, 0, dz}, nx, nz},   // front (y0)
      {{x1, y1, z0}, {-dx, 0, 0}, {0, 0, dz}, nx, nz},  // back (y1)
      {{x0, y1, z0}, {0, -dy, 0}, {0, 0, dz}, ny, nz},  // left (x0)
      {{x1, y0, z0}, {0, dy, 0}, {0, 0, dz}, ny, nz},   // right (x1)
  };
  for (const Face& f : faces)
    addSurface(
        m, f.nu, f.nv,
        [&](double s, double t) {
          return Vec3{static_cast<float>(f.o.x + s * f.u.x + t * f.v.x), static_cast<float>(f.o.y + s * f.u.y + t * f.v.y),
                      static_cast<float>(f.o.z + s * f.u.z + t * f.v.z)};
        },
        material, false, static_cast<float>(f.nu), static_cast<float>(f.nv));
}

Vec3 spherical(Vec3 c, Vec3 r, double s, double t) {
  const double lon = s * kTwoPi, lat = (t - 0.5) * kPi;
  return {static_cast<float>(c.x + r.x * dcos(lat) * dcos(lon)), static_cast<float>(c.y + r.y * dcos(lat) * dsin(lon)),
          static_cast<float>(c.z + r.z * dsin(lat))};
}

void addSphere(MeshDef& m, Vec3 c, Vec3 r, int nu, int nv, int material) {
  addSurface(m, nu, nv, [&](double s, double t) { return spherical(c, r, s, t); }, material, false);
}

// Torus around the axis z through c (tilt turns it about x), outward.
void addTorus(MeshDef& m, Vec3 c, double big, double small, int nu, int nv, int material, double tilt) {
  addSurface(
      m, nu, nv,
      [&](double s, double t) {
        const double a = s * kTwoPi, b = t * kTwoPi;
        const double rr = big + small * dcos(b);
        const double x = rr * dcos(a), y = rr * dsin(a), z = small * dsin(b);
        const double y2 = y * dcos(tilt) - z * dsin(tilt), z2 = y * dsin(tilt) + z * dcos(tilt);
        return Vec3{static_cast<float>(c.x + x), static_cast<float>(c.y + y2), static_cast<float>(c.z + z2)};
      },
      material, false, 4, 1);
}

// A straight corridor along x from x0 to x1, seen from inside.
// With openEnds the left wall leaves both end pieces open and the last piece has no floor or
// ceiling, so that four such corridors join at square corners.
void addCorridor(MeshDef& m, float x0, float x1, int pieces, float halfWidth, float height, int wallMat, int floorMat,
                 int ceilingMat, int panelMat, bool openEnds) {
  const float len = (x1 - x0) / pieces;
  for (int i = 0; i < pieces; ++i) {
    const float a = x0 + len * i, b = a + len;
    const bool end = openEnds && (i == 0 || i == pieces - 1);
    if (!end)
      addQuad(m, {a, halfWidth, 0}, {b, halfWidth, 0}, {b, halfWidth, height}, {a, halfWidth, height}, wallMat);  // left
    addQuad(m, {b, -halfWidth, 0}, {a, -halfWidth, 0}, {a, -halfWidth, height}, {b, -halfWidth, height}, wallMat);  // right
    if (openEnds && i == pieces - 1) continue;
    addQuad(m, {a, -halfWidth, 0}, {b, -halfWidth, 0}, {b, halfWidth, 0}, {a, halfWidth, 0}, floorMat);
    addQuad(m, {a, halfWidth, height}, {b, halfWidth, height}, {b, -halfWidth, height}, {a, -halfWidth, height}, ceilingMat);
    if (panelMat >= 0 && i % 2 == 0 && !end) {
      const float pa = a + len * 0.3f, pb = a + len * 0.7f, w = halfWidth - 2;
      addQuad(m, {pa, w, height * 0.55f}, {pb, w, height * 0.55f}, {pb, w, height * 0.8f}, {pa, w, height * 0.8f}, panelMat);
      addQuad(m, {pb, -w, height * 0.55f}, {pa, -w, height * 0.55f}, {pa, -w, height * 0.8f}, {pb, -w, height * 0.8f}, panelMat);
    }
  }
}

// ---- Animation keys ----

// A spin about a file axis, turns full turns over the frames (keys every step frames).
std::vector<RotKeyDef> spin(int frames, int step, Vec3 axis, double turns) {
  std::vector<RotKeyDef> keys;
  for (int f = 0; f <= frames; f += step)
    keys.push_back({f, static_cast<float>(turns * kTwoPi * f / frames), axis});
  return keys;
}

// A swing: angle = amplitude x sin(cycles x 2 pi x f / frames).
std::vector<RotKeyDef> swing(int frames, int step, Vec3 axis, double amplitude, int cycles) {
  std::vector<RotKeyDef> keys;
  for (int f = 0; f <= frames; f += step)
    keys.push_back({f, static_cast<float>(amplitude * dsin(cycles * kTwoPi * f / frames)), axis});
  return keys;
}

std::vector<PosKeyDef> path(int frames, int step, const std::function<Vec3(double)>& at) {
  std::vector<PosKeyDef> keys;
  for (int f = 0; f <= frames; f += step) keys.push_back({f, at(static_cast<double>(f) / frames)});
  return keys;
}

std::vector<ScalarKeyDef> scalarPath(int frames, int step, const std::function<double(double)>& at) {
  std::vector<ScalarKeyDef> keys;
  for (int f = 0; f <= frames; f += step) keys.push_back({f, static_cast<float>(at(static_cast<double>(f) / frames))});
  return keys;
}

Vec3 orbit(double t, double radius, double height, double wobble, Vec3 centre) {
  return {static_cast<float>(centre.x + radius * dcos(t * kTwoPi)), static_cast<float>(centre.y + radius * dsin(t * kTwoPi)),
          static_cast<float>(centre.z + height + wobble * dsin(t * kTwoPi * 2.0))};
}

CameraDef makeCamera(int frames, int step, const std::function<Vec3(double)>& eye, const std::function<Vec3(double)>& look) {
  CameraDef cam;
  cam.name = "Camera01";
  cam.positionKeys = path(frames, step, eye);
  cam.targetKeys = path(frames, step, look);
  cam.position = cam.positionKeys.front().value;
  cam.target = cam.targetKeys.front().value;
  return cam;
}

LightDef makeLight(const std::string& name, Vec3 color, std::vector<PosKeyDef> keys) {
  LightDef light;
  light.name = name;
  light.color = color;
  light.positionKeys = std::move(keys);
  light.position = light.positionKeys.front().value;
  return light;
}

}  // namespace vrk::data
