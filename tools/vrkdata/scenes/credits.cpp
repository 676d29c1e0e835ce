// The credits scene (scenes/intro): the letters VRK as cubes of the font's pixels, swinging
// over a floor inside a ring and a circle of pillars.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/font.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

// Builds the credits pack: one mesh per letter, then floor, ring and pillars, and one camera; the
// letter meshes swing while the ring spins.
ScenePack creditsScene() {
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
  for (int k = 0; k < 3; ++k) {
    MeshDef m;
    m.name = std::string("LETTER_") + letters[k];
    // The letters start at x = -140, -28 and 84; each ink pixel of the 5 by 7 glyph grid becomes a
    // box of half-size 8, i.e. a 16 unit cube.
    const float x0 = -140.0f + k * 112.0f;  // one font pixel = a cube of 16 units, 112 per letter
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row)
        if (glyphInk(letters[k], col, row))
          addBox(m, {x0 + col * 16.0f, 0, 60.0f - row * 16.0f}, {8, 8, 8}, chrome);
    // x0 + 32 is column 2 and z = 12 is row 3, the middle of the 5 by 7 grid, so each letter
    // swings about its own centre.
    m.pivot = {x0 + 32.0f, 0, 12};
    m.rotation = swing(frames, 20, {0, 0, 1}, 0.6, 2 + k);
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef f;
  f.name = "FLOOR";
  // The floor is 1200 units square at z = -60, just below the letters' lowest cubes.
  addSurface(f, 12, 12, [](double s, double t) { return Vec3{static_cast<float>(-600 + 1200 * s), static_cast<float>(-600 + 1200 * t), -60}; },
             floor, false, 6, 6);
  p.def.meshes.push_back(std::move(f));
  MeshDef r;
  r.name = "RING";
  addTorus(r, {}, 250, 8, 40, 6, ring, 0.5);
  r.rotation = spin(frames, 20, {0, 0, 1}, 2);
  p.def.meshes.push_back(std::move(r));
  MeshDef pillars;
  pillars.name = "PILLARS";
  for (int i = 0; i < 6; ++i) {
    // Six pillars stand 60° apart, offset by 0.3 rad, on radius 320, outside the ring of radius
    // 250.
    const double a = i * kTwoPi / 6 + 0.3;
    addBox(pillars, {static_cast<float>(320 * dcos(a)), static_cast<float>(320 * dsin(a)), 20}, {12, 12, 80}, flat);
  }
  p.def.meshes.push_back(std::move(pillars));
  p.def.cameras.push_back(makeCamera(
      frames, 10,
      [](double t) {
        // The eye sways ±260 in x once per loop, while its distance and height vary twice per
        // loop.
        return Vec3{static_cast<float>(260 * dsin(t * kTwoPi)), static_cast<float>(-430 - 60 * dcos(t * 2 * kTwoPi)),
                    static_cast<float>(60 + 40 * dsin(t * 2 * kTwoPi))};
      },
      [](double t) { return Vec3{static_cast<float>(20 * dsin(t * kTwoPi)), 0, static_cast<float>(5 + 10 * dsin(t * 4 * kPi))}; }));
  return p;
}

}  // namespace vrk::data
