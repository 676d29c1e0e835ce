// The acces scene (scenes/acces): corridors in a square ring around a block, four sides (one
// object each), with three glowing lights.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

// Builds the acces pack in order: materials and their textures, four corridor meshes turned into a
// square ring, then a camera and three lights that all follow one closed path along the ring, and
// the lens list.
ScenePack accesScene() {
  ScenePack p{"scenes/acces", "scenes\\acces\\", "accesa3.3ds", "accesa2.tex", "accesa3.vpk"};
  p.frameRate = 2;
  const int frames = 1400;
  p.def.frames = frames;
  // The returned index is what the mesh builders below take as a material; the names in the list
  // are entries of p.textures.
  const int walls = addMaterial(p, "WALLS", {3, {"walls"}});
  const int floor = addMaterial(p, "FLOOR", {2, {"floor"}});
  const int grate = addMaterial(p, "GRATE", {13, {"grate", "gratemsk"}});
  const int strips = addMaterial(p, "STRIPS", {6, {"strips"}});
  p.textures = {{"walls", panelField(51), iceRamp()},  {"floor", noiseField(52, 8), steelRamp()},
                {"grate", plasmaField(53), iceRamp()}, {"gratemsk", grateMask(64, 10), steelRamp()},
                {"strips", plasmaField(54), violetRamp()}};
  // The glow textures are appended after the material textures, each a flare field with its own
  // tint.
  p.lensTextures = {"glowa", "glowb", "glowc", "glowd"};
  p.textures.push_back({"glowa", flareField(4, 11), flareRamp(0x60C0FF)});
  p.textures.push_back({"glowb", flareField(6, 12), flareRamp(0x80FFFF)});
  p.textures.push_back({"glowc", flareField(8, 13), flareRamp(0xC080FF)});
  p.textures.push_back({"glowd", flareField(10, 14), flareRamp(0xFFFFFF)});

  // kSide is the square's side length between corridor middle lines, kHalf the corridor's
  // half-width. Each corridor runs from -1110 to 1110, overrunning each corner by kHalf so that
  // neighbouring sides overlap there.
  constexpr float kSide = 2000, kHalf = 110, kHeight = 170;
  for (int s = 0; s < 4; ++s) {
    MeshDef m;
    m.name = "SIDE" + std::to_string(s + 1);
    addCorridor(m, -kSide / 2 - kHalf, kSide / 2 + kHalf, 10, kHalf, kHeight, walls, floor, grate, strips, true);
    // Turn the straight corridor into side s of the square (rotation by s quarter turns about z).
    for (Vec3& v : m.vertices) {
      // Moving the corridor to y = -1000 first puts it on the square's bottom edge. Each quarter
      // turn maps (x, y) to (-y, x): for s = 1 the corner (1000, -1000) goes to (1000, 1000), so
      // side 2 is the right edge.
      Vec3 q{v.x, v.y - kSide / 2, v.z};
      for (int k = 0; k < s; ++k) q = {-q.y, q.x, q.z};
      v = q;
    }
    p.def.meshes.push_back(std::move(m));
  }
  // Closed path along the corridor's middle line, counter-clockwise around the square.
  auto onSquare = [](double t) {
    // fract wraps t, so the camera's look-ahead t + 0.04 and light phases past 1 stay on the loop.
    // Each quarter of t is one side: t = 0.3 gives s = 1.2, side 1, f = 0.2, q = (-600, -1000),
    // turned to (1000, -600).
    t = fract(t);
    const double s = t * 4.0;
    const int side = static_cast<int>(s);
    const double f = s - side;
    Vec3 q{static_cast<float>(-kSide / 2 + kSide * f), -kSide / 2, 0};
    for (int k = 0; k < side; ++k) q = {-q.y, q.x, q.z};
    return q;
  };
  // The perimeter is 8000, so the target runs 0.04 of it (320 units) ahead of the eye along the
  // corridor. The eye bobs 85 ± 10 twenty times per loop.
  p.def.cameras.push_back(makeCamera(
      frames, 10, [&](double t) { Vec3 q = onSquare(t); q.z = 85 + 10 * static_cast<float>(dsin(t * 40 * kPi)); return q; },
      [&](double t) { Vec3 q = onSquare(t + 0.04); q.z = 80; return q; }));
  // Lights start at 0.1, 0.433 and 0.767 of the loop, a third apart. Each sways ±0.02 of the loop
  // (±160 units) along the path at height 150; i is copied so each light keeps its own phase.
  for (int i = 0; i < 3; ++i)
    p.def.lights.push_back(makeLight("GLOW" + std::to_string(i + 1), {0.5f, 0.8f, 1.0f}, path(frames, 20, [&, i](double t) {
                                       Vec3 q = onSquare(i / 3.0 + 0.1 + 0.02 * dsin(t * 6 * kPi));
                                       q.z = 150;
                                       return q;
                                     })));
  p.lenses = {{{0, 1, 2, 3, 2, 1}, 110, 4}, {{1, 2, 1}, 90, 7, 1.6f, 0.8f}, {{3, 0}, 130, 12}};
  return p;
}

}  // namespace vrk::data
