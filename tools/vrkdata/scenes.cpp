// Scene recipes. Meshes are built from parametric surfaces and boxes in the file's axes
// (z up); faces turn their front (the side of (B - A) x (C - A)) towards where they are
// meant to be seen from. Animation keys sample closed paths, so looping scenes wrap cleanly.
#include "tools/vrkdata/scenes.h"

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "tools/vrkdata/font.h"
#include "tools/vrkdata/pcx.h"
#include "tools/vrkdata/pictures.h"

namespace vrk::data {

namespace {

// ---- Mesh building -------------------------------------------------------------------

uint16_t addVertex(MeshDef& m, Vec3 p, float u, float v) {
  // Vertices and the u and v arrays grow together, so a vertex index is also its texture
  // coordinate index. The returned index is the new last slot, narrowed to the 16 bits that faces
  // store.
  m.vertices.push_back(p);
  m.u.push_back(u);
  m.v.push_back(v);
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Faces keep their corners in the order given, and that order decides the front side. The material
// index is narrowed to 16 bits along with the corners.
void addTri(MeshDef& m, uint16_t a, uint16_t b, uint16_t c, int material) {
  m.faces.push_back({a, b, c, static_cast<uint16_t>(material)});
}

// A quad p0..p3, counter-clockwise seen from its front.
void addQuad(MeshDef& m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, int material, float uMax = 1, float vMax = 1) {
  // Each quad adds four new vertices that no neighbour shares. u runs from 0 to uMax from p0 to
  // p1, and v from 0 to vMax from p1 to p2. The triangles a-b-c and a-c-d keep the
  // counter-clockwise order.
  const uint16_t a = addVertex(m, p0, 0, 0), b = addVertex(m, p1, uMax, 0), c = addVertex(m, p2, uMax, vMax),
                 d = addVertex(m, p3, 0, vMax);
  addTri(m, a, b, c, material);
  addTri(m, a, c, d, material);
}

// A grid over a parametric surface, front on the side of dP/du x dP/dv (or the other with flip).
void addSurface(MeshDef& m, int nu, int nv, const std::function<Vec3(double, double)>& at, int material, bool flip,
                float uRepeat = 1, float vRepeat = 1) {
  // Indices count from the mesh's current size, so several surfaces can go into one mesh. The grid
  // has (nu + 1) x (nv + 1) vertices, stored row by row. The columns at s = 0 and s = 1 are
  // separate vertices, so u on a closed surface runs the full 0 to uRepeat.
  const uint16_t base = static_cast<uint16_t>(m.vertices.size());
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      // s and t run from 0 to 1 inclusive; for example, nu = 4 gives s = 0, 0.25, 0.5, 0.75 and 1.
      const double s = static_cast<double>(i) / nu, t = static_cast<double>(j) / nv;
      addVertex(m, at(s, t), static_cast<float>(s * uRepeat), static_cast<float>(t * vRepeat));
    }
  // Row j, column i: with nu = 2, the point (1, 1) is base + 1 * 3 + 1 = base + 4.
  auto idx = [&](int i, int j) { return static_cast<uint16_t>(base + j * (nu + 1) + i); };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      // Each cell goes a-b-c-d, first in increasing s and then in increasing t, giving 2 * nu * nv
      // triangles in all.
      const uint16_t a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
      // flip swaps the last two corners of each triangle, which turns the front to the other side.
      // Two surfaces with the same points and opposite flip make a sheet that shows from both
      // sides.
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
  // Bit 0 of i picks +x or -x, bit 1 picks y and bit 2 picks z, so corner 0 is (-,-,-) and corner
  // 7 is (+,+,+). u comes only from the x bit and v only from the z bit, so each face at z =
  // +-half.z has a single v value.
  uint16_t v[8];
  for (int i = 0; i < 8; ++i) {
    const Vec3 p{c.x + ((i & 1) ? half.x : -half.x), c.y + ((i & 2) ? half.y : -half.y), c.z + ((i & 4) ? half.z : -half.z)};
    v[i] = addVertex(m, p, (i & 1) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f);
  }
  // Each row lists one face's corners, counter-clockwise as seen from outside. For example, {0, 2,
  // 3, 1} is the bottom face: (0, 2hy, 0) x (2hx, 2hy, 0) = (0, 0, -4hx hy), which points along
  // -z. Each box gets twelve triangles.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    addTri(m, v[q[0]], v[q[1]], v[q[2]], material);
    addTri(m, v[q[0]], v[q[2]], v[q[3]], material);
  }
}

Vec3 spherical(Vec3 c, Vec3 r, double s, double t) {
  // s gives longitude, one full turn about z. t gives latitude, from the -z pole at t = 0 to the
  // +z pole at t = 1. r scales each axis on its own, so unequal radii make an ellipsoid. Each pole
  // row collapses to one point.
  const double lon = s * kTwoPi, lat = (t - 0.5) * kPi;
  return {static_cast<float>(c.x + r.x * dcos(lat) * dcos(lon)), static_cast<float>(c.y + r.y * dcos(lat) * dsin(lon)),
          static_cast<float>(c.z + r.z * dsin(lat))};
}

void addSphere(MeshDef& m, Vec3 c, Vec3 r, int nu, int nv, int material) {
  // The lambda captures c and r by reference, but addSurface calls it only before it returns,
  // while both are still alive.
  addSurface(m, nu, nv, [&](double s, double t) { return spherical(c, r, s, t); }, material, false);
}

// Torus around the axis z through c (tilt turns it about x), outward.
void addTorus(MeshDef& m, Vec3 c, double big, double small, int nu, int nv, int material, double tilt = 0) {
  addSurface(
      m, nu, nv,
      [&](double s, double t) {
        // a goes round the z axis and b round the tube. rr is the distance from the axis: big +
        // small at the outer rim and big - small at the inner rim.
        const double a = s * kTwoPi, b = t * kTwoPi;
        const double rr = big + small * dcos(b);
        const double x = rr * dcos(a), y = rr * dsin(a), z = small * dsin(b);
        // The tilt rotates y and z about the x axis through c. With tilt = pi / 2, y2 = -z and z2
        // = y, which stands the ring upright in the x-z plane.
        const double y2 = y * dcos(tilt) - z * dsin(tilt), z2 = y * dsin(tilt) + z * dcos(tilt);
        return Vec3{static_cast<float>(c.x + x), static_cast<float>(c.y + y2), static_cast<float>(c.z + z2)};
      },
      material, false, 4, 1);
}

// ---- Animation keys ----------------------------------------------------------------

// A spin about a file axis, turns full turns over the frames (keys every step frames).
std::vector<RotKeyDef> spin(int frames, int step, Vec3 axis, double turns) {
  // Keys fall at 0, step, 2 step and so on, up to frames; frames 720 with step 20 gives 37 keys.
  // The stored angle grows with the frame, so with 2 turns the key at frame 360 holds 2 pi. A key
  // lands on the last frame only when step divides frames.
  std::vector<RotKeyDef> keys;
  for (int f = 0; f <= frames; f += step)
    keys.push_back({f, static_cast<float>(turns * kTwoPi * f / frames), axis});
  return keys;
}

// A swing: angle = amplitude x sin(cycles x 2 pi x f / frames).
std::vector<RotKeyDef> swing(int frames, int step, Vec3 axis, double amplitude, int cycles) {
  // Whole cycles make the angle 0 at frame 0 and at the last frame. With amplitude 0.6 and 2
  // cycles over 720 frames, the first peak of 0.6 comes at frame 720 / 8 = 90.
  std::vector<RotKeyDef> keys;
  for (int f = 0; f <= frames; f += step)
    keys.push_back({f, static_cast<float>(amplitude * dsin(cycles * kTwoPi * f / frames)), axis});
  return keys;
}

// The callback gets the fraction f / frames, from 0 to 1, so a path written in whole turns of that
// fraction returns to its start on the last frame.
std::vector<PosKeyDef> path(int frames, int step, const std::function<Vec3(double)>& at) {
  std::vector<PosKeyDef> keys;
  for (int f = 0; f <= frames; f += step) keys.push_back({f, at(static_cast<double>(f) / frames)});
  return keys;
}

// Uses the same sampling as path, but for single numbers such as field of view and roll.
std::vector<ScalarKeyDef> scalarPath(int frames, int step, const std::function<double(double)>& at) {
  std::vector<ScalarKeyDef> keys;
  for (int f = 0; f <= frames; f += step) keys.push_back({f, static_cast<float>(at(static_cast<double>(f) / frames))});
  return keys;
}

// t counts laps: one unit of t is one circle of radius around centre, at height centre.z + height,
// plus a vertical wobble that rises and falls twice per lap. For example, orbit(0.25, 160, 0, 60)
// is (0, 160, 0), because the wobble term sin(pi) is 0.
Vec3 orbit(double t, double radius, double height, double wobble, Vec3 centre = {}) {
  return {static_cast<float>(centre.x + radius * dcos(t * kTwoPi)), static_cast<float>(centre.y + radius * dsin(t * kTwoPi)),
          static_cast<float>(centre.z + height + wobble * dsin(t * kTwoPi * 2.0))};
}

// Every camera gets the name Camera01. Its static position and target copy the frame-0 keys; path
// emits a frame-0 key whenever frames is not negative, so front() has an element to read.
CameraDef makeCamera(int frames, int step, const std::function<Vec3(double)>& eye, const std::function<Vec3(double)>& look) {
  CameraDef cam;
  cam.name = "Camera01";
  cam.positionKeys = path(frames, step, eye);
  cam.targetKeys = path(frames, step, look);
  cam.position = cam.positionKeys.front().value;
  cam.target = cam.targetKeys.front().value;
  return cam;
}

// keys must not be empty, because the static position copies its first key.
LightDef makeLight(const std::string& name, Vec3 color, std::vector<PosKeyDef> keys) {
  LightDef light;
  light.name = name;
  light.color = color;
  light.positionKeys = std::move(keys);
  light.position = light.positionKeys.front().value;
  return light;
}

// ---- Textures and scripts ----------------------------------------------------------

struct TextureDef {
  // The texture's file name stem, and the name that materials and LENS_TEXTURE lines refer to.
  std::string name;
  std::function<double(int, int)> field;  // 0 to 1; index 0 (black) where negative
  // textureImage turns this ramp into the palette, and the field values pick positions along it.
  Ramp ramp;
};

// renderType decides what the script writes for the material: a COLOR line from r, g, b for 1, one
// FILE line per name above 1, and neither for 0 or less.
struct MaterialUse {
  int renderType;
  // Texture names without an extension; the first one, plus ".tga", also becomes the map name in
  // the 3ds material.
  std::vector<std::string> files;
  int r = 0, g = 0, b = 0;  // flat colour
};

// One lens flare block, written for the light with the same index. frames becomes the LENS_MAP
// list; in every scene here, each entry is below that scene's count of lens textures.
struct LensBlock {
  std::vector<int> frames;
  float radius1;
  int speed;
  float scaleX = 1, scaleY = 1;
};

// Holds everything for one scene: the SceneDef written as 3ds, the texture script settings and the
// textures. Scenes fill it by brace initialisation in field order, so the first five fields must
// keep their order.
struct ScenePack {
  std::string dir;       // "scenes/intro"
  std::string dosDir;    // "scenes\intro\"
  std::string file3ds;   // "introm27.3ds"
  std::string script;    // "introm27.tex"
  std::string track;     // "introm27.vpk" or empty
  // Written to the script as FRAME_RATE, and multiplied into the frame count of the summary.
  int frameRate = 1;
  bool fog = false;
  float fogDistance = 0;
  int fogR = 0, fogG = 0, fogB = 0;
  // When set, textures are written as PCX and the script says COMPRESSION 0; otherwise they are
  // written as VPK with COMPRESSION 1.
  bool pcx = false;
  SceneDef def;
  // addMaterial pushes to both lists at once, so entry i here matches def.materials[i];
  // textureScript relies on that.
  std::vector<MaterialUse> uses;  // one per def.materials entry
  std::vector<TextureDef> textures;
  std::vector<std::string> lensTextures;
  // textureScript reads def.lights[i].name for lenses[i], so there must not be more lenses than
  // lights.
  std::vector<LensBlock> lenses;  // one per light
};

// The 3ds entry gets a negative renderType raised to 0, and files[0] + ".tga" as its map when
// files is not empty; the script still writes the raw renderType. The returned index is what faces
// store as their material.
int addMaterial(ScenePack& p, const std::string& name, MaterialUse use) {
  p.def.materials.push_back({name, use.renderType < 0 ? 0 : use.renderType, use.files.empty() ? "" : use.files[0] + ".tga"});
  p.uses.push_back(std::move(use));
  return static_cast<int>(p.def.materials.size() - 1);
}

// Plain concatenation: dosDir already ends in a backslash, so the scene name is appended directly.
std::string dosPath(const std::string& dosDir, const std::string& name) { return dosDir + name; }

// Writes a header (version, scene path, sector track, frame rate, fog, compression and directory),
// then one MATERIAL block per use in material order, then the LENS_TEXTURE list, then one
// OMNI_LIGHT lens flare block per lens.
std::string textureScript(const ScenePack& p) {
  std::ostringstream s;
  s << "/* " << p.file3ds << " : generated by vrkdata for the VRK data set */\n\n";
  s << "VERSION 13\n";
  s << "SCENE_NAME " << dosPath(p.dosDir, p.file3ds) << "\n";
  s << "SECTOR_TRACK NONE\n";
  s << "FRAME_RATE " << p.frameRate << "\n\n";
  if (p.fog) {
    // The stream prints a whole float such as 30000 without a fraction, and the appended ".0"
    // turns it into 30000.0.
    s << "FOG YES\nFOG_DISTANCE " << p.fogDistance << ".0\nFOG_COLOR " << p.fogR << " " << p.fogG << " " << p.fogB << "\n\n";
  } else {
    s << "FOG NO\n\n";
  }
  // This matches the format writeScenes picks: PCX textures go with 0, VPK textures with 1.
  s << "COMPRESSION " << (p.pcx ? 0 : 1) << "\n";
  s << "DIRECTORY " << p.dosDir << "\n\n";
  for (size_t i = 0; i < p.uses.size(); ++i) {
    const MaterialUse& u = p.uses[i];
    // The name comes from def.materials and the settings from uses, both at index i.
    s << "MATERIAL " << p.def.materials[i].name << "\n  RENDER_TYPE " << u.renderType << "\n";
    if (u.renderType == 1) s << "  COLOR " << u.r << " " << u.g << " " << u.b << "\n";
    if (u.renderType > 1)
      for (const std::string& f : u.files) s << "  FILE " << f << "\n";
    s << "\n";
  }
  for (const std::string& l : p.lensTextures) s << "LENS_TEXTURE " << l << "\n";
  for (size_t i = 0; i < p.lenses.size(); ++i) {
    const LensBlock& l = p.lenses[i];
    // Lens i is written under the name of light i. RADIUS1 gets the same ".0" suffix as the fog
    // distance, and RADIUS2 is always 0.0.
    s << "\nOMNI_LIGHT " << p.def.lights[i].name << "\n  FUNCTION LENS_FLARE\n  RADIUS1 " << l.radius1 << ".0\n  RADIUS2 0.0\n";
    // NBR_FRAME is the count of LENS_MAP entries that follow on the same line.
    s << "  SCALE_X " << l.scaleX << "\n  SCALE_Y " << l.scaleY << "\n  NBR_FRAME " << l.frames.size() << "\n  LENS_MAP";
    for (int f : l.frames) s << " " << f;
    s << "\n  SPEED " << l.speed << "\n";
  }
  return s.str();
}

Indexed textureImage(const TextureDef& t) {
  // Every texture is 256 by 256 pixels.
  Indexed pic(256, 256);
  setRampPalette(pic, t.ramp);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double v = t.field(x, y);
      // Index 0 is reserved for negative values. Values from 0 to 1 map to 1 to 255, with values
      // above 1 clamped: 0 gives 1, 0.5 gives 1 + 127 = 128, and 1 gives 255.
      pic.index[y * 256 + x] = v < 0.0 ? 0 : static_cast<uint8_t>(1 + clamp01(v) * 254.0);
    }
  return pic;
}

// ---- Texture fields ------------------------------------------------------------------

std::function<double(int, int)> noiseField(uint32_t seed, double zoom) {
  // Coordinates are scaled so the 256 pixels span zoom units of noise. zoom, truncated to an int,
  // is also passed as fbm's last argument.
  return [=](int x, int y) { return fbm(x / 256.0 * zoom, y / 256.0 * zoom, seed, 5, static_cast<int>(zoom)); };
}

std::function<double(int, int)> panelField(uint32_t seed) {
  // The image splits into 64-pixel tiles, four by four. In each tile, the first three rows and
  // columns are seams (0.05), checked before rivets. Pixels within squared distance 6 of the
  // tile's (8, 8) are rivets (0.95): (8, 9) is at distance 1. All other pixels get 0.3 plus 0.45
  // times the noise.
  return [=](int x, int y) {
    const double n = fbm(x / 32.0, y / 32.0, seed, 4, 8);
    const bool seam = (x & 63) < 3 || (y & 63) < 3;
    const bool rivet = ((x & 63) - 8) * ((x & 63) - 8) + ((y & 63) - 8) * ((y & 63) - 8) < 6;
    return seam ? 0.05 : (rivet ? 0.95 : 0.3 + n * 0.45);
  };
}

std::function<double(int, int)> plasmaField(uint32_t seed) {
  // Four sines are summed, so s lies in -4 to 4, and the last sine folds it into 0 to 1. u and v
  // each cover one full period across the image, and every frequency is a whole number, so the
  // texture tiles edge to edge; the seed only shifts phases.
  return [=](int x, int y) {
    const double u = x / 256.0 * kTwoPi, v = y / 256.0 * kTwoPi;
    const double s = dsin(u * 2 + seed) + dsin(v * 3) + dsin((u + v) * 2) + dsin((u - v) * 3 + seed * 0.1);
    return 0.5 + 0.5 * dsin(s * 1.3);
  };
}

// Environment map: a bright highlight up and left, a horizon band, dark below.
std::function<double(int, int)> envField(double spot) {
  // The highlight peaks at pixel (100, 90) and halves where 30 d squared = 1, which is d = 0.18 of
  // 128, about 23 pixels. The horizon band is centred on row 150. The base brightens from about
  // 0.15 at the bottom row to 0.4 at the top. At the peak with spot 1, the sum passes 1 and is
  // clamped.
  return [=](int x, int y) {
    const double dx = (x - 100) / 128.0, dy = (y - 90) / 128.0;
    const double highlight = 1.0 / (1.0 + 30.0 * (dx * dx + dy * dy));
    const double horizon = 0.35 * smoothstep(0.2, 0.0, std::fabs((y - 150) / 256.0));
    const double base = 0.15 + 0.25 * (1.0 - y / 256.0);
    return clamp01(base + horizon + highlight * spot);
  };
}

// Masks: negative (index 0, black, transparent) in the holes.
std::function<double(int, int)> grateMask(int cell, int bar) {
  // Bars are the first bar pixels of each cell in either direction. Cell 32 with bar 6 gives bars
  // at 0 to 5, 32 to 37 and so on, leaving 26 by 26 holes between them.
  return [=](int x, int y) { return ((x % cell) < bar || (y % cell) < bar) ? 1.0 : -1.0; };
}

std::function<double(int, int)> flareField(int rays, uint32_t seed) {
  // The flare is painted once, when the field is made, and only its red channel scaled by 0.85 is
  // kept. The shared_ptr lets every copy of the returned function share that one buffer.
  Image img = paintFlare(256, Color{1, 1, 1}, rays, seed);
  auto px = std::make_shared<std::vector<double>>(65536);
  for (int i = 0; i < 65536; ++i) (*px)[i] = clamp01(img.px[i].r * 0.85);
  // Pixels at 0 become -1, so they take index 0, the same as mask holes.
  return [px](int x, int y) { return (*px)[y * 256 + x] <= 0.0 ? -1.0 : (*px)[y * 256 + x]; };
}

std::function<double(int, int)> textField(const std::string& text, double background) {
  // The text is drawn once into a fresh image, and its red channel is kept.
  Image img(256, 256);
  drawTextCentered(img, text, 100, 8, Color{1, 1, 1}, 0.25);
  auto px = std::make_shared<std::vector<double>>(65536);
  for (int i = 0; i < 65536; ++i) (*px)[i] = img.px[i].r;
  return [px, background](int x, int y) {
    // Each pixel mixes the background level, a fixed noise weighted 0.2 and the text weighted 0.7,
    // clamped to 0 to 1.
    return clamp01(background + fbm(x / 64.0, y / 64.0, 5, 3, 4) * 0.2 + (*px)[y * 256 + x] * 0.7);
  };
}

// The ramp climbs from black, through half the colour and the full colour, to white, so the
// highest field values come out white.
Ramp flareRamp(uint32_t rgb) { return Ramp{{hexColor(0x000000), hexColor(rgb) * 0.5, hexColor(rgb), hexColor(0xFFFFFF)}}; }

// ---- The scenes --------------------------------------------------------------------

ScenePack creditsScene() {
  // The fields in order are dir, dosDir, file3ds, script and track. This scene loops over 720
  // frames at frame rate 1.
  ScenePack p{"scenes/intro", "scenes\\intro\\", "introm27.3ds", "introm27.tex", "introm27.vpk"};
  p.frameRate = 1;
  const int frames = 720;
  p.def.frames = frames;
  const int chrome = addMaterial(p, "CHROME", {4, {"chrome"}});
  const int floor = addMaterial(p, "FLOOR", {3, {"floor"}});
  const int ring = addMaterial(p, "RING", {2, {"ring"}});
  const int flat = addMaterial(p, "PILLAR", {1, {}, 200, 60, 30});
  p.textures = {{"chrome", envField(1.0), steelRamp()}, {"floor", panelField(3), emberRamp()}, {"ring", plasmaField(4), violetRamp()}};

  const char* letters = "VRK";
  // Each letter is its own mesh, so each can have its own swing.
  for (int k = 0; k < 3; ++k) {
    MeshDef m;
    m.name = std::string("LETTER_") + letters[k];
    const float x0 = -140.0f + k * 112.0f;  // one font pixel = a cube of 16 units, 112 per letter
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row)
        if (glyphInk(letters[k], col, row))
          addBox(m, {x0 + col * 16.0f, 0, 60.0f - row * 16.0f}, {8, 8, 8}, chrome);
    // The pivot sits at the middle of the 5 by 7 glyph: column 2 at x0 + 32, and row 3 at z 60 -
    // 48 = 12. The letters start at x0 = -140, -28 and 84.
    m.pivot = {x0 + 32.0f, 0, 12};
    // With 2, 3 and 4 cycles, the letters swing out of step, yet all of them are back at angle 0
    // on the last frame.
    m.rotation = swing(frames, 20, {0, 0, 1}, 0.6, 2 + k);
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef f;
  f.name = "FLOOR";
  // The floor is 1200 by 1200 at z -60, facing +z, below the lowest cube bottoms at 60 - 96 - 8 =
  // -44. Its texture repeats 6 times each way.
  addSurface(f, 12, 12, [](double s, double t) { return Vec3{static_cast<float>(-600 + 1200 * s), static_cast<float>(-600 + 1200 * t), -60}; },
             floor, false, 6, 6);
  p.def.meshes.push_back(std::move(f));
  MeshDef r;
  r.name = "RING";
  // The ring is centred at the origin with radius 250, tilted 0.5 about x, and spins two turns
  // about z over the loop.
  addTorus(r, {}, 250, 8, 40, 6, ring, 0.5);
  r.rotation = spin(frames, 20, {0, 0, 1}, 2);
  p.def.meshes.push_back(std::move(r));
  MeshDef pillars;
  pillars.name = "PILLARS";
  for (int i = 0; i < 6; ++i) {
    const double a = i * kTwoPi / 6 + 0.3;
    // Six pillars stand on a circle of radius 320, starting at 0.3 rad. Each is 160 tall, centred
    // at z 20, so it spans -60 to 100 and stands on the floor.
    addBox(pillars, {static_cast<float>(320 * dcos(a)), static_cast<float>(320 * dsin(a)), 20}, {12, 12, 80}, flat);
  }
  p.def.meshes.push_back(std::move(pillars));
  p.def.cameras.push_back(makeCamera(
      frames, 10,
      [](double t) {
        // The eye sweeps sideways once per loop while its distance and height vary twice, so the
        // path closes at t = 1.
        return Vec3{static_cast<float>(260 * dsin(t * kTwoPi)), static_cast<float>(-430 - 60 * dcos(t * 2 * kTwoPi)),
                    static_cast<float>(60 + 40 * dsin(t * 2 * kTwoPi))};
      },
      [](double t) { return Vec3{static_cast<float>(20 * dsin(t * kTwoPi)), 0, static_cast<float>(5 + 10 * dsin(t * 4 * kPi))}; }));
  return p;
}

ScenePack fanScene() {
  // The vent scene has 400 frames at frame rate 2, which the summary reports as 800.
  ScenePack p{"scenes/vent", "scenes\\vent\\", "ventil2b.3ds", "ventil2b.tex", "ventil2b.vpk"};
  p.frameRate = 2;
  const int frames = 400;
  p.def.frames = frames;
  // Blade and hub each take two files, the second built from envField. CAGE uses render type 0, so
  // the script writes neither a colour nor files for it.
  const int blade = addMaterial(p, "BLADE", {8, {"blade", "bladeenv"}});
  const int hub = addMaterial(p, "HUB", {9, {"hub", "hubenv"}});
  const int cage = addMaterial(p, "CAGE", {0, {}});
  const int housing = addMaterial(p, "HOUSING", {50, {"housing"}});
  const int wall = addMaterial(p, "WALL", {3, {"wall"}});
  p.textures = {{"blade", plasmaField(11), iceRamp()},      {"bladeenv", envField(0.8), steelRamp()},
                {"hub", panelField(12), emberRamp()},      {"hubenv", envField(1.0), emberRamp()},
                {"housing", panelField(13), steelRamp()},  {"wall", noiseField(14, 4), violetRamp()}};

  // Blades lie in the x-z plane and spin about y, the axis that points at the camera.
  MeshDef b;
  b.name = "BLADES";
  for (int k = 0; k < 5; ++k) {
    const double a0 = k * kTwoPi / 5;
    // s runs from root to tip, radius 40 to 220. t runs across the blade, whose angular width
    // narrows from 0.55 rad at the root to 0.3 at the tip. The twist offsets y by up to 15 at the
    // root and 7.5 at the tip, and side shifts the whole sheet along y.
    auto bladePoint = [a0](double s, double t, double side) {
      const double r = 40 + 180 * s;
      const double a = a0 + (t - 0.5) * (0.55 - 0.25 * s);
      const double twist = (t - 0.5) * 30 * (1 - s * 0.5);
      return Vec3{static_cast<float>(r * dcos(a)), static_cast<float>(twist + side), static_cast<float>(r * dsin(a))};
    };
    addSurface(b, 6, 2, [&](double s, double t) { return bladePoint(s, t, -2); }, blade, false);  // front, towards -y
    // The back sheet sits 4 units behind the front one and is flipped, so it faces +y.
    addSurface(b, 6, 2, [&](double s, double t) { return bladePoint(s, t, 2); }, blade, true);
  }
  // 24 turns over 400 frames, with keys every 5 frames, gives 81 keys 0.3 turns apart. The hub
  // uses the same keys, so it turns with the blades.
  b.rotation = spin(frames, 5, {0, 1, 0}, 24);
  p.def.meshes.push_back(std::move(b));
  MeshDef h;
  h.name = "HUB";
  addSphere(h, {0, -10, 0}, {42, 30, 42}, 16, 10, hub);
  // The hub is an ellipsoid flattened along y; its pivot is set to its own centre.
  h.pivot = {0, -10, 0};
  h.rotation = spin(frames, 5, {0, 1, 0}, 24);
  p.def.meshes.push_back(std::move(h));
  MeshDef c;
  c.name = "CAGE";
  // Four rings of radius 60, 120, 180 and 240 stand in the x-z plane at y -60, between the blades
  // and the camera.
  for (int i = 1; i <= 4; ++i) addTorus(c, {0, -60, 0}, 60.0 * i, 3, 24, 3, cage, kPi / 2);
  p.def.meshes.push_back(std::move(c));
  MeshDef frame;
  frame.name = "HOUSING";
  // Four bars, 40 thick at y 20, frame the blades as a square: top and bottom at z +-250 span x
  // +-270, and the sides at x +-250 span z +-230. Blade tips reach radius 220.
  addBox(frame, {0, 20, 250}, {270, 20, 20}, housing);
  addBox(frame, {0, 20, -250}, {270, 20, 20}, housing);
  addBox(frame, {250, 20, 0}, {20, 20, 230}, housing);
  addBox(frame, {-250, 20, 0}, {20, 20, 230}, housing);
  p.def.meshes.push_back(std::move(frame));
  MeshDef w;
  w.name = "WALL";
  // The wall is the plane y = 120. With s along x and t along z, dP/ds x dP/dt points along -y,
  // towards the camera.
  addSurface(w, 8, 8, [](double s, double t) { return Vec3{static_cast<float>(-900 + 1800 * s), 120, static_cast<float>(-700 + 1400 * t)}; },
             wall, false, 3, 3);
  p.def.meshes.push_back(std::move(w));
  CameraDef cam = makeCamera(
      frames, 10,
      [](double t) { return Vec3{static_cast<float>(160 * dsin(t * kTwoPi)), static_cast<float>(-620 + 80 * dsin(t * 4 * kPi)), static_cast<float>(60 * dcos(t * kTwoPi))}; },
      [](double) { return Vec3{0, 0, 0}; });
  // The field of view runs from 32 to 68 (50 +- 18) in two cycles, back to 68 on the last frame.
  cam.fovKeys = scalarPath(frames, 20, [](double t) { return 50.0 + 18.0 * dcos(t * kTwoPi * 2); });
  p.def.cameras.push_back(std::move(cam));
  return p;
}

ScenePack headScene() {
  // No track file; frameRate stays 1.
  ScenePack p{"scenes/cquche", "scenes\\cquche\\", "cquche.3ds", "cquche.tex", ""};
  const int frames = 900;
  p.def.frames = frames;
  const int skin = addMaterial(p, "HEAD", {7, {"headenv"}});
  const int halo = addMaterial(p, "HALO", {5, {"halo"}});
  const int eyes = addMaterial(p, "EYES", {4, {"eyeenv"}});
  p.textures = {{"headenv", envField(1.2), violetRamp()}, {"halo", plasmaField(21), emberRamp()}, {"eyeenv", envField(1.5), iceRamp()}};

  MeshDef head;
  head.name = "HEAD";
  addSurface(
      head, 28, 20,
      [](double s, double t) {
        const double lon = s * kTwoPi, lat = (t - 0.5) * kPi;
        // Starts from a unit sphere. On the half facing -y (front > 0), the radius is pushed out
        // for the nose and in for the eye sockets. The sides are then squeezed for the jaw, and
        // the result is scaled to 62 wide, 70 deep and 88 tall.
        double r = 1.0;
        const double front = -dcos(lat) * dsin(lon);  // the face looks along -y
        const double sideways = dcos(lat) * dcos(lon);
        const double up = dsin(lat);
        if (front > 0) {
          // The nose is strongest where sideways is 0 and up is -0.05.
          r += 0.18 * front * smoothstep(0.3, 0.0, std::fabs(sideways)) * smoothstep(0.45, 0.0, std::fabs(up + 0.05));  // nose
          const double ex = std::fabs(sideways) - 0.35, ey = up - 0.2;
          // The sockets are centred at |sideways| 0.35 and up 0.2. These scale to about x +-22 and
          // z 18, where the EYES spheres are placed.
          r -= 0.12 * front * smoothstep(0.18, 0.0, std::sqrt(ex * ex + ey * ey));  // eye sockets
        }
        // Below up = -0.3, the width factor is 0.85 plus 0.15 times a smoothstep of up between -1
        // and -0.3; above that it is 1.
        const double jaw = up < -0.3 ? 0.85 + 0.15 * smoothstep(-1.0, -0.3, up) : 1.0;
        // y = -70 r front, so the face side lies at negative y, towards the camera at y -330.
        return Vec3{static_cast<float>(62 * r * sideways * jaw), static_cast<float>(-70 * r * front), static_cast<float>(88 * r * up)};
      },
      skin, false);
  head.rotation = swing(frames, 15, {0, 0, 1}, 0.7, 3);
  p.def.meshes.push_back(std::move(head));
  MeshDef e;
  e.name = "EYES";
  addSphere(e, {-22, -58, 18}, {9, 6, 9}, 10, 6, eyes);
  addSphere(e, {22, -58, 18}, {9, 6, 9}, 10, 6, eyes);
  // The eyes use the same swing keys as the head, three cycles of +-0.7 about z, so the two turn
  // together.
  e.rotation = swing(frames, 15, {0, 0, 1}, 0.7, 3);
  p.def.meshes.push_back(std::move(e));
  MeshDef h;
  h.name = "HALO";
  // The halo has radius 130, is tilted 1.2 rad about x, and spins three turns over the loop.
  addTorus(h, {0, 0, 0}, 130, 6, 36, 4, halo, 1.2);
  h.rotation = spin(frames, 15, {0, 0, 1}, 3);
  p.def.meshes.push_back(std::move(h));
  p.def.cameras.push_back(makeCamera(
      frames, 15, [](double t) { return Vec3{static_cast<float>(90 * dsin(t * kTwoPi)), -330, static_cast<float>(20 + 30 * dsin(t * 4 * kPi))}; },
      [](double) { return Vec3{0, 0, 5}; }));
  return p;
}

// A straight corridor along x from x0 to x1, seen from inside.
// With openEnds the left wall leaves both end pieces open and the last piece has no floor or
// ceiling, so that four such corridors join at square corners.
void addCorridor(MeshDef& m, float x0, float x1, int pieces, float halfWidth, float height, int wallMat, int floorMat,
                 int ceilingMat, int panelMat, bool openEnds = false) {
  // len is the length of one piece: 900 in 6 pieces gives 150. The left wall at y = +halfWidth and
  // the right at -halfWidth both face into the corridor. The floor at z 0 faces up and the ceiling
  // faces down.
  const float len = (x1 - x0) / pieces;
  for (int i = 0; i < pieces; ++i) {
    const float a = x0 + len * i, b = a + len;
    // end is set only with openEnds, and only for the first and last piece.
    const bool end = openEnds && (i == 0 || i == pieces - 1);
    if (!end)
      addQuad(m, {a, halfWidth, 0}, {b, halfWidth, 0}, {b, halfWidth, height}, {a, halfWidth, height}, wallMat);  // left
    addQuad(m, {b, -halfWidth, 0}, {a, -halfWidth, 0}, {a, -halfWidth, height}, {b, -halfWidth, height}, wallMat);  // right
    // The last open piece keeps only its right wall, and its corner square gets no floor or
    // ceiling here.
    if (openEnds && i == pieces - 1) continue;
    addQuad(m, {a, -halfWidth, 0}, {b, -halfWidth, 0}, {b, halfWidth, 0}, {a, halfWidth, 0}, floorMat);
    addQuad(m, {a, halfWidth, height}, {b, halfWidth, height}, {b, -halfWidth, height}, {a, -halfWidth, height}, ceilingMat);
    // Panels go on even pieces that are not open ends, for example pieces 0, 2 and 4 of six. Each
    // panel spans 30% to 70% of the piece and 55% to 80% of the height, 2 units in from each wall,
    // facing inward.
    if (panelMat >= 0 && i % 2 == 0 && !end) {
      const float pa = a + len * 0.3f, pb = a + len * 0.7f, w = halfWidth - 2;
      addQuad(m, {pa, w, height * 0.55f}, {pb, w, height * 0.55f}, {pb, w, height * 0.8f}, {pa, w, height * 0.8f}, panelMat);
      addQuad(m, {pb, -w, height * 0.55f}, {pa, -w, height * 0.55f}, {pa, -w, height * 0.8f}, {pb, -w, height * 0.8f}, panelMat);
    }
  }
}

ScenePack incubScene() {
  // 1800 frames at frame rate 1, with no track file.
  ScenePack p{"scenes/incub", "scenes\\incub\\", "incub3.3ds", "incub3.tex", ""};
  const int frames = 1800;
  p.def.frames = frames;
  const int walls = addMaterial(p, "WALLS", {3, {"walls"}});
  const int floor = addMaterial(p, "FLOOR", {2, {"floor"}});
  const int grate = addMaterial(p, "GRATE", {12, {"grate", "gratemsk"}});
  const int panel = addMaterial(p, "PANEL", {6, {"panel"}});
  const int ribs = addMaterial(p, "RIBS", {1, {}, 60, 200, 90});
  p.textures = {{"walls", panelField(31), toxicRamp()}, {"floor", noiseField(32, 8), steelRamp()},
                {"grate", plasmaField(33), toxicRamp()}, {"gratemsk", grateMask(32, 6), steelRamp()},
                {"panel", plasmaField(34), toxicRamp()}};
  for (int s = 0; s < 4; ++s) {
    MeshDef m;
    m.name = "CORRIDOR" + std::to_string(s + 1);
    // Four straight corridors are laid end to end along x, each 900 long and 3600 in all. GRATE
    // lines the ceilings and PANEL the wall panels.
    addCorridor(m, s * 900.0f, (s + 1) * 900.0f, 6, 100, 160, walls, floor, grate, panel);
    for (int k = 0; k < 3; ++k) {
      // Three ribs per corridor, at 150, 450 and 750 from its start. They sit against each wall: y
      // +-94 with half depth 6 covers 88 to 100, and z covers 0 to 160, the full height.
      const float x = s * 900.0f + k * 300.0f + 150.0f;
      addBox(m, {x, 94, 80}, {8, 6, 80}, ribs);
      addBox(m, {x, -94, 80}, {8, 6, 80}, ribs);
    }
    p.def.meshes.push_back(std::move(m));
  }
  p.def.cameras.push_back(makeCamera(
      frames, 20,
      [](double t) { return Vec3{static_cast<float>(40 + 3100 * t), static_cast<float>(30 * dsin(t * 6 * kPi)), static_cast<float>(80 + 15 * dsin(t * 10 * kPi))}; },
      [](double t) { return Vec3{static_cast<float>(340 + 3100 * t), static_cast<float>(-20 * dsin(t * 4 * kPi)), 75}; }));
  return p;
}

ScenePack eyeScene() {
  // Fog is on at distance 30000 with colour (128, 0, 0), and textures are written as PCX.
  ScenePack p{"scenes/oeil", "scenes\\oeil\\", "oeilopt2.3ds", "oeilopt2.tex", ""};
  const int frames = 1200;
  p.def.frames = frames;
  p.fog = true;
  p.fogDistance = 30000;
  p.fogR = 128;
  p.pcx = true;
  const int eye = addMaterial(p, "EYE", {3, {"eye"}});
  const int rings = addMaterial(p, "RINGS", {0, {}});
  const int ground = addMaterial(p, "GROUND", {2, {"ground"}});
  p.textures = {
      {"eye",
       [](int x, int y) {
         const double lat = 1.0 - y / 255.0;  // 1 at the pole that faces the camera (texture row 0)
         const double streak = 0.5 + 0.5 * dsin(x / 256.0 * kTwoPi * 24);
         // Rows 0 to 17 (lat above 0.93) form the pupil.
         if (lat > 0.93) return 0.02;                                                 // pupil
         // Rows 18 to 56 (lat above 0.78) form the iris, with 24 streaks around.
         if (lat > 0.78) return 0.35 + 0.25 * streak + 0.1 * fbm(x / 16.0, y / 16.0, 41, 3);  // iris
         // Below the iris, the white darkens by 0.3 along narrow veins where the noise lies within
         // 0.02 of 0.5. It also dims slightly towards the last row, where the value is 0.92 -
         // 0.078 = 0.842.
         const double vein = std::fabs(fbm(x / 32.0, y / 24.0, 42, 4, 8) - 0.5) < 0.02 ? 0.3 : 0.0;
         return 0.92 - vein - 0.1 * (0.78 - lat);
       },
       Ramp{{hexColor(0x000000), hexColor(0x5A0A08), hexColor(0xC04018), hexColor(0xF0D0B0), hexColor(0xFFFFFF)}}},
      {"ground", panelField(43), emberRamp()}};
  // These names go into the script in this order, and each also gets a flare texture below.
  p.lensTextures = {"flarea", "flareb", "flarec"};
  p.textures.push_back({"flarea", flareField(6, 1), flareRamp(0xFF6030)});
  p.textures.push_back({"flareb", flareField(8, 2), flareRamp(0xFFA040)});
  p.textures.push_back({"flarec", flareField(12, 3), flareRamp(0xFF3020)});

  MeshDef e;
  e.name = "EYEBALL";
  // The pole (v = 1) looks along -y, towards the camera.
  addSurface(
      e, 24, 16,
      [](double s, double t) {
        const Vec3 q = spherical({}, {800, 800, 800}, s, t);
        // Mapping (x, y, z) to (x, -z, y) is a quarter turn about x that moves spherical's +z pole
        // to -y; the radius is 800.
        return Vec3{q.x, -q.z, q.y};
      },
      eye, false);
  e.rotation = swing(frames, 20, {0, 0, 1}, 0.45, 3);
  p.def.meshes.push_back(std::move(e));
  MeshDef r;
  r.name = "RINGS";
  // Twelve upright rings of radius 2600 stand at y 1500, 3800 and so on, up to 1500 + 11 * 2300 =
  // 26800.
  for (int i = 0; i < 12; ++i) addTorus(r, {0, 1500.0f + i * 2300.0f, 0}, 2600, 60, 16, 3, rings, kPi / 2);
  p.def.meshes.push_back(std::move(r));
  MeshDef g;
  g.name = "GROUND";
  // The ground at z -2200 spans x +-20000 and y -12000 to 30000, reaching beyond the last ring.
  // Its texture repeats 16 times each way.
  addSurface(g, 16, 16, [](double s, double t) { return Vec3{static_cast<float>(-20000 + 40000 * s), static_cast<float>(-12000 + 42000 * t), -2200}; },
             ground, false, 16, 16);
  p.def.meshes.push_back(std::move(g));
  p.def.cameras.push_back(makeCamera(
      frames, 20,
      [](double t) { return Vec3{static_cast<float>(1800 * dsin(t * kTwoPi)), static_cast<float>(-6500 + 2500 * dcos(t * kTwoPi)), static_cast<float>(400 * dsin(t * 4 * kPi))}; },
      [](double) { return Vec3{0, 0, 0}; }));
  for (int i = 0; i < 2; ++i)
    p.def.lights.push_back(makeLight("FLARE" + std::to_string(i + 1), {1.0f, 0.4f, 0.2f}, path(frames, 20, [i](double t) {
                                       // Both lights circle (0, -300, 0) at radius 1250. Light 1
                                       // makes two laps one way at height +300. Light 2 starts
                                       // half a lap on and makes two laps the other way at -300.
                                       // Whole laps close the loop.
                                       return orbit(t * (i ? -2 : 2) + i * 0.5, 1250, 300.0 * (i ? -1 : 1), 200, {0, -300, 0});
                                     })));
  // Lens 1 uses LENS_MAP 0 1 2 1 with RADIUS1 1600 and SPEED 6. Lens 2 uses 2 1 0 with RADIUS1
  // 1200 and SPEED 9, and is stretched 1.4 along x.
  p.lenses = {{{0, 1, 2, 1}, 1600, 6}, {{2, 1, 0}, 1200, 9, 1.4f, 1.0f}};
  return p;
}

// The acces corridors: a square ring around a block, four sides (one object each).
ScenePack accesScene() {
  // The frame rate is 2 and the loop is 1400 frames.
  ScenePack p{"scenes/acces", "scenes\\acces\\", "accesa3.3ds", "accesa2.tex", "accesa3.vpk"};
  p.frameRate = 2;
  const int frames = 1400;
  p.def.frames = frames;
  const int walls = addMaterial(p, "WALLS", {3, {"walls"}});
  const int floor = addMaterial(p, "FLOOR", {2, {"floor"}});
  const int grate = addMaterial(p, "GRATE", {13, {"grate", "gratemsk"}});
  const int strips = addMaterial(p, "STRIPS", {6, {"strips"}});
  p.textures = {{"walls", panelField(51), iceRamp()},  {"floor", noiseField(52, 8), steelRamp()},
                {"grate", plasmaField(53), iceRamp()}, {"gratemsk", grateMask(64, 10), steelRamp()},
                {"strips", plasmaField(54), violetRamp()}};
  p.lensTextures = {"glowa", "glowb", "glowc", "glowd"};
  p.textures.push_back({"glowa", flareField(4, 11), flareRamp(0x60C0FF)});
  p.textures.push_back({"glowb", flareField(6, 12), flareRamp(0x80FFFF)});
  p.textures.push_back({"glowc", flareField(8, 13), flareRamp(0xC080FF)});
  p.textures.push_back({"glowd", flareField(10, 14), flareRamp(0xFFFFFF)});

  // kSide is the side of the square traced by the corridors' middle lines. kHalf is the corridor's
  // half width and kHeight its ceiling.
  constexpr float kSide = 2000, kHalf = 110, kHeight = 170;
  for (int s = 0; s < 4; ++s) {
    MeshDef m;
    m.name = "SIDE" + std::to_string(s + 1);
    // Each straight run goes from -1110 to 1110, kHalf past each corner of the middle-line square,
    // in 10 pieces of 222.
    addCorridor(m, -kSide / 2 - kHalf, kSide / 2 + kHalf, 10, kHalf, kHeight, walls, floor, grate, strips, true);
    // Turn the straight corridor into side s of the square (rotation by s quarter turns about z).
    for (Vec3& v : m.vertices) {
      // The shift puts the middle line on y = -1000, the first side. Each quarter turn maps (x, y)
      // to (-y, x). Side 1's first piece lands at x 890 to 1110 and y -1110 to -888, the corner
      // square that side 0's last piece leaves without floor or ceiling.
      Vec3 q{v.x, v.y - kSide / 2, v.z};
      for (int k = 0; k < s; ++k) q = {-q.y, q.x, q.z};
      v = q;
    }
    p.def.meshes.push_back(std::move(m));
  }
  // Closed path along the corridor's middle line, counter-clockwise around the square.
  auto onSquare = [](double t) {
    // t wraps into one lap, and each quarter lap is one side. For t = 0.3: s = 1.2, side 1 and f =
    // 0.2, so q = (-600, -1000), which one turn moves to (1000, -600).
    t = fract(t);
    const double s = t * 4.0;
    const int side = static_cast<int>(s);
    const double f = s - side;
    Vec3 q{static_cast<float>(-kSide / 2 + kSide * f), -kSide / 2, 0};
    for (int k = 0; k < side; ++k) q = {-q.y, q.x, q.z};
    return q;
  };
  p.def.cameras.push_back(makeCamera(
      frames, 10, [&](double t) { Vec3 q = onSquare(t); q.z = 85 + 10 * static_cast<float>(dsin(t * 40 * kPi)); return q; },
      [&](double t) { Vec3 q = onSquare(t + 0.04); q.z = 80; return q; }));
  for (int i = 0; i < 3; ++i)
    p.def.lights.push_back(makeLight("GLOW" + std::to_string(i + 1), {0.5f, 0.8f, 1.0f}, path(frames, 20, [&, i](double t) {
                                       Vec3 q = onSquare(i / 3.0 + 0.1 + 0.02 * dsin(t * 6 * kPi));
                                       q.z = 150;
                                       return q;
                                     })));
  // Three lenses, one for each of the three lights.
  p.lenses = {{{0, 1, 2, 3, 2, 1}, 110, 4}, {{1, 2, 1}, 90, 7, 1.6f, 0.8f}, {{3, 0}, 130, 12}};
  return p;
}

ScenePack finalScene() {
  // The frame rate is 2 and the loop is 1300 frames.
  ScenePack p{"scenes/final2", "scenes\\final2\\", "final2cc.3ds", "final2c.tex", "final2cc.vpk"};
  p.frameRate = 2;
  const int frames = 1300;
  p.def.frames = frames;
  const int core = addMaterial(p, "CORE", {9, {"core", "coreenv"}});
  // The shell encloses the knot on screen in every frame: drawn as an added (transparent)
  // environment map, the sector mode keeps the knot in the track; as an opaque or wire
  // material it would hide the knot from the sector mode, and so from the show.
  const int shell = addMaterial(p, "SHELL", {7, {"pillenv"}});
  const int pillars = addMaterial(p, "PILLARS", {7, {"pillenv"}});
  const int floor = addMaterial(p, "FLOOR", {5, {"floor"}});
  p.textures = {{"core", plasmaField(61), emberRamp()}, {"coreenv", envField(1.0), steelRamp()},
                {"pillenv", envField(0.9), violetRamp()}, {"floor", panelField(62), violetRamp()}};
  p.lensTextures = {"stara", "starb", "starc"};
  p.textures.push_back({"stara", flareField(6, 21), flareRamp(0xFFC060)});
  p.textures.push_back({"starb", flareField(10, 22), flareRamp(0xFF60C0)});
  p.textures.push_back({"starc", flareField(16, 23), flareRamp(0x60A0FF)});

  MeshDef k;
  k.name = "KNOT";
  // A (2, 3) torus knot as a tube.
  auto knot = [](double s) {
    const double a = s * kTwoPi;
    const double r = 140 + 60 * dcos(3 * a);
    return Vec3{static_cast<float>(r * dcos(2 * a)), static_cast<float>(r * dsin(2 * a)), static_cast<float>(60 * dsin(3 * a))};
  };
  addSurface(
      k, 96, 6,
      [&](double s, double t) {
        // The tangent is a forward difference 0.001 along s. The curve is periodic in s, so points
        // past s = 1 still lie on it.
        const Vec3 c = knot(s), n = knot(s + 0.001);
        Vec3 d = n - c;
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = d * static_cast<float>(1.0 / len);
        // Frame: side = d x z, up = side x d.
        Vec3 side{d.y, -d.x, 0};
        // Adding 1e-9 keeps the division finite if side would have zero length.
        const double sl = std::sqrt(side.x * side.x + side.y * side.y) + 1e-9;
        side = side * static_cast<float>(1.0 / sl);
        // up = side x d is perpendicular to both, so side and up span the tube's cross-section,
        // whose radius is 22.
        const Vec3 up{side.y * d.z - side.z * d.y, side.z * d.x - side.x * d.z, side.x * d.y - side.y * d.x};
        const double b = t * kTwoPi;
        return c + side * static_cast<float>(22 * dcos(b)) + up * static_cast<float>(22 * dsin(b));
      },
      core, false, 8, 1);
  k.rotation = spin(frames, 10, {0, 0, 1}, 3);
  p.def.meshes.push_back(std::move(k));
  MeshDef sh;
  sh.name = "SHELL";
  // The shell's radius 300 lies beyond the knot's horizontal reach of 200 + 22 and its vertical
  // reach of 82. It spins -2 turns about x.
  addSphere(sh, {}, {300, 300, 300}, 14, 8, shell);
  sh.rotation = spin(frames, 10, {1, 0, 0}, -2);
  p.def.meshes.push_back(std::move(sh));
  MeshDef pl;
  pl.name = "PILLARS";
  for (int i = 0; i < 8; ++i) {
    const double a = i * kTwoPi / 8;
    // Eight pillars stand at radius 620, spanning z -140 to 220, up from the floor at -140.
    addBox(pl, {static_cast<float>(620 * dcos(a)), static_cast<float>(620 * dsin(a)), 40}, {25, 25, 180}, pillars);
  }
  p.def.meshes.push_back(std::move(pl));
  MeshDef f;
  f.name = "FLOOR";
  addSurface(f, 12, 12, [](double s, double t) { return Vec3{static_cast<float>(-900 + 1800 * s), static_cast<float>(-900 + 1800 * t), -140}; },
             floor, false, 4, 4);
  p.def.meshes.push_back(std::move(f));
  // The camera makes two laps at radius 950 and height 160 +- 140, looking at (0, 0, 10).
  CameraDef cam = makeCamera(frames, 10, [](double t) { return orbit(t * 2, 950, 160, 140); }, [](double) { return Vec3{0, 0, 10}; });
  // The field of view runs from 33 to 77 in three cycles, and the roll is +-18 in two cycles; both
  // are back to their start on the last frame.
  cam.fovKeys = scalarPath(frames, 25, [](double t) { return 55.0 - 22.0 * dsin(t * kTwoPi * 3); });
  cam.rollKeys = scalarPath(frames, 25, [](double t) { return 18.0 * dsin(t * kTwoPi * 2); });
  p.def.cameras.push_back(std::move(cam));
  const uint32_t colors[4] = {0xFFC060, 0xFF60C0, 0x60A0FF, 0xFFFFFF};
  for (int i = 0; i < 4; ++i)
    p.def.lights.push_back(makeLight("STAR" + std::to_string(i + 1),
                                     {static_cast<float>(hexColor(colors[i]).r), static_cast<float>(hexColor(colors[i]).g),
                                      static_cast<float>(hexColor(colors[i]).b)},
                                     path(frames, 20, [i](double t) { return orbit(t * (i % 2 ? 3 : -3) + i * 0.25, 330, 40.0 * (i - 1.5), 60); })));
  // Four lenses, one per light.
  p.lenses = {{{0, 1, 2}, 260, 3}, {{1, 2}, 200, 5}, {{2, 0, 1}, 240, 8, 1.5f, 0.7f}, {{0, 2}, 180, 11}};
  return p;
}

ScenePack nouvoScene() {
  // 2400 frames at frame rate 1.
  ScenePack p{"scenes/nouvo", "scenes\\nouvo\\", "nouvoa2.3ds", "nouvoa2.tex", "nouvoa2.vpk"};
  const int frames = 2400;
  p.def.frames = frames;
  const int cubes = addMaterial(p, "CUBES", {8, {"cubes", "cubesenv"}});
  const int frame = addMaterial(p, "FRAME", {50, {"frame"}});
  const int floor = addMaterial(p, "FLOOR", {1, {}, 24, 30, 60});
  const int mono = addMaterial(p, "MONOLITH", {3, {"monolith"}});
  p.textures = {{"cubes", panelField(71), iceRamp()}, {"cubesenv", envField(0.9), iceRamp()},
                {"frame", panelField(72), steelRamp()}, {"monolith", textField("VRK", 0.1), emberRamp()}};
  for (int row = 0; row < 5; ++row) {
    MeshDef m;
    m.name = "ROW" + std::to_string(row + 1);
    const float y = -240.0f + row * 120.0f;
    for (int c = 0; c < 5; ++c) addBox(m, {-240.0f + c * 120.0f, y, 30}, {30, 30, 30}, cubes);
    // The rows lie 120 apart, from y -240 to 240, each with five cubes 60 wide. Each row's pivot
    // is on its own centre line, so the row turns about its own x axis.
    m.pivot = {0, y, 30};
    // Neighbouring rows spin in opposite directions, four turns each.
    m.rotation = spin(frames, 20, {1, 0, 0}, row % 2 ? 4 : -4);
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef fr;
  fr.name = "FRAME";
  // The slab under the cubes is 720 by 720 and 16 thick, with its top at z -32. A turning cube
  // reaches down only to 30 - 30 sqrt 2, about -12.4, so it stays clear.
  addBox(fr, {0, 0, -40}, {360, 360, 8}, frame);
  p.def.meshes.push_back(std::move(fr));
  MeshDef fl;
  fl.name = "FLOOR";
  // The floor is flat-coloured, 4000 square, at z -60.
  addSurface(fl, 8, 8, [](double s, double t) { return Vec3{static_cast<float>(-2000 + 4000 * s), static_cast<float>(-2000 + 4000 * t), -60}; },
             floor, false);
  p.def.meshes.push_back(std::move(fl));
  MeshDef mo;
  mo.name = "MONOLITH";
  // The monolith is 120 by 120 by 240, spans z 80 to 320, and spins -2 turns about its own centre.
  addBox(mo, {0, 0, 200}, {60, 60, 120}, mono);
  mo.pivot = {0, 0, 200};
  mo.rotation = spin(frames, 20, {0, 0, 1}, -2);
  p.def.meshes.push_back(std::move(mo));
  // The camera makes two laps at radius 800 and height 320 +- 150. The target bobs at height 60 +-
  // 40 three times per loop.
  CameraDef cam = makeCamera(frames, 20, [](double t) { return orbit(t * 2, 800, 320, 150); }, [](double t) { return Vec3{0, 0, static_cast<float>(60 + 40 * dsin(t * 6 * kPi))}; });
  // The roll grows linearly from 0 to 360, with keys every 40 frames (61 keys).
  cam.rollKeys = scalarPath(frames, 40, [](double t) { return 360.0 * t; });
  p.def.cameras.push_back(std::move(cam));
  return p;
}

ScenePack lightScene() {
  // 900 frames at frame rate 1, with no track file.
  ScenePack p{"scenes/env", "scenes\\env\\", "light4b.3ds", "light4b.tex", ""};
  const int frames = 900;
  p.def.frames = frames;
  const int orbs = addMaterial(p, "ORBS", {7, {"orbenv"}});
  const int ribbon = addMaterial(p, "RIBBON", {6, {"ribbon"}});
  const int ring = addMaterial(p, "RING", {5, {"ring"}});
  p.textures = {{"orbenv", envField(1.2), emberRamp()}, {"ribbon", plasmaField(81), iceRamp()}, {"ring", plasmaField(82), violetRamp()}};
  p.lensTextures = {"lighta", "lightb"};
  p.textures.push_back({"lighta", flareField(6, 31), flareRamp(0xFFD080)});
  p.textures.push_back({"lightb", flareField(12, 32), flareRamp(0x80D0FF)});
  for (int i = 0; i < 3; ++i) {
    MeshDef m;
    m.name = "ORB" + std::to_string(i + 1);
    addSphere(m, {}, {30, 30, 30}, 12, 8, orbs);
    // Orb i makes i + 1 laps, starting i / 3 of a lap on, at radius 160 with wobble 60.
    m.position = path(frames, 15, [i](double t) { return orbit(t * (i + 1) + i / 3.0, 160, 0, 60); });
    m.pivot = m.position.front().value;
    // The sphere is built at the origin. The pivot is then set to the first key and every vertex
    // is moved by it, so the mesh starts at its first key and turns on its own centre. Orb 1
    // starts at (160, 0, 0).
    for (Vec3& v : m.vertices) v = v + m.pivot;
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef rb;
  rb.name = "RIBBON";
  addSurface(rb, 48, 1,
             [](double s, double t) {
               // The band is 40 wide around a circle of radius 220 and twists 1.5 turns over the
               // lap. At s = 1 the twist is 3 pi, so (220 + w, 0, 0) at s = 0 meets (220 - w, 0,
               // 0): the band closes with its edges swapped.
               const double a = s * kTwoPi, w = (t - 0.5) * 40, tw = a * 1.5;
               return Vec3{static_cast<float>((220 + w * dcos(tw)) * dcos(a)), static_cast<float>((220 + w * dcos(tw)) * dsin(a)), static_cast<float>(w * dsin(tw))};
             },
             ribbon, false, 4, 1);
  // A flipped copy of the same band, so both of its sides show.
  addSurface(rb, 48, 1,
             [](double s, double t) {
               const double a = s * kTwoPi, w = (t - 0.5) * 40, tw = a * 1.5;
               return Vec3{static_cast<float>((220 + w * dcos(tw)) * dcos(a)), static_cast<float>((220 + w * dcos(tw)) * dsin(a)), static_cast<float>(w * dsin(tw))};
             },
             ribbon, true, 4, 1);
  rb.rotation = spin(frames, 15, {0, 0, 1}, 2);
  p.def.meshes.push_back(std::move(rb));
  MeshDef r;
  r.name = "RING";
  // The ring has radius 90, is tilted 0.9 rad about x, and spins three turns about x.
  addTorus(r, {}, 90, 10, 24, 6, ring, 0.9);
  r.rotation = spin(frames, 15, {1, 0, 0}, 3);
  p.def.meshes.push_back(std::move(r));
  // The camera makes one lap at radius 620 and height 120, looking at the origin.
  CameraDef cam = makeCamera(frames, 15, [](double t) { return orbit(t, 620, 120, 60); }, [](double) { return Vec3{0, 0, 0}; });
  cam.fovKeys = scalarPath(frames, 30, [](double t) { return 48.0 + 12.0 * dsin(t * kTwoPi * 3); });
  p.def.cameras.push_back(std::move(cam));
  for (int i = 0; i < 3; ++i)
    p.def.lights.push_back(makeLight("LIGHT" + std::to_string(i + 1), {1, 0.8f, 0.5f},
                                     path(frames, 15, [i](double t) { return orbit(t * (i + 1) + i / 3.0, 160, 0, 60); })));
  // Three lenses, one for each of the three lights.
  p.lenses = {{{0, 1}, 160, 6}, {{1, 0}, 140, 8}, {{0}, 200, 10, 1.8f, 0.6f}};
  return p;
}

std::vector<ScenePack> allScenes() {
  // Builds the nine packs in a fixed order. Each call rebuilds them all from scratch, including
  // the flare and text images painted when their fields are made.
  std::vector<ScenePack> packs;
  packs.push_back(creditsScene());
  packs.push_back(fanScene());
  packs.push_back(headScene());
  packs.push_back(incubScene());
  packs.push_back(eyeScene());
  packs.push_back(accesScene());
  packs.push_back(finalScene());
  packs.push_back(nouvoScene());
  packs.push_back(lightScene());
  // The SceneDef carries its own 3ds file name.
  for (ScenePack& p : packs) p.def.fileName = p.file3ds;
  return packs;
}

}  // namespace

std::vector<SceneDef> buildSceneDefs() {
  std::vector<SceneDef> defs;
  // The temporary vector lives until the loop ends, so each def can be moved out of it.
  for (ScenePack& p : allScenes()) defs.push_back(std::move(p.def));
  return defs;
}

std::vector<SceneSummary> writeScenes(Output& out) {
  std::vector<SceneSummary> summaries;
  // For each scene, writes the 3ds file, the script and every texture under p.dir, then records a
  // summary and reports a step.
  for (const ScenePack& p : allScenes()) {
    out.writeFile(p.dir + "/" + p.file3ds, write3ds(p.def));
    out.writeText(p.dir + "/" + p.script, textureScript(p));
    for (const TextureDef& t : p.textures) {
      const Indexed pic = textureImage(t);
      // The pack's pcx flag picks PCX or VPK, the same flag that set COMPRESSION in the script.
      if (p.pcx)
        out.writeFile(p.dir + "/" + t.name + ".pcx", writePcx(pic));
      else
        out.writeVpk8(p.dir + "/" + t.name + ".vpk", pic);
    }
    SceneSummary s;
    s.file3ds = p.dir + "/" + p.file3ds;
    s.textureScript = p.dir + "/" + p.script;
    // The DOS form of the script path, dosDir + script.
    s.textureScriptDos = p.dosDir + p.script;
    // The track path is set only when the pack names a track; the head, incub, eye and light
    // scenes leave it empty.
    s.track = p.track.empty() ? "" : p.dir + "/" + p.track;
    s.objects = p.def.objectCount();
    // The frame count is scaled by the frame rate: for the vent scene, 400 * 2 = 800.
    s.frames = p.def.frames * p.frameRate;
    s.faces = p.def.faceCount();
    summaries.push_back(s);
    out.step("scene " + s.file3ds + " (" + std::to_string(s.faces) + " faces, " + std::to_string(s.frames) + " frames)");
  }
  return summaries;
}

}  // namespace vrk::data
