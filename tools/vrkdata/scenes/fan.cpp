// The fan scene (scenes/vent): five twisted blades and a hub spinning behind a cage, in a
// housing before a wall.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

namespace {

// The field squeezed into lo to hi of its ramp.
TextureField rampRange(TextureField field, double lo, double hi) {
  return [=](int x, int y) { return lo + (hi - lo) * field(x, y); };
}

}  // namespace

ScenePack fanScene() {
  ScenePack p{"scenes/vent", "scenes\\vent\\", "ventil2b.3ds", "ventil2b.tex", "ventil2b.vpk"};
  p.frameRate = 2;
  const int frames = 400;
  p.def.frames = frames;
  const int blade = addMaterial(p, "BLADE", {8, {"blade", "bladeenv"}});
  const int hub = addMaterial(p, "HUB", {9, {"hub", "hubenv"}});
  const int cage = addMaterial(p, "CAGE", {0, {}});
  const int housing = addMaterial(p, "HOUSING", {50, {"housing"}});
  const int wall = addMaterial(p, "WALL", {3, {"wall"}});
  // The blades' render type adds the environment map to the texture with saturation: the
  // plasma stays below cyan and the reflection mostly dark, so that only the highlight
  // clips as it sweeps over the blades and the plasma shows everywhere else.
  p.textures = {{"blade", rampRange(plasmaField(11), 0.05, 0.55), iceRamp()},
                {"bladeenv", rampRange(envField(0.8), 0.0, 0.85), steelRamp()},
                {"hub", panelField(12), emberRamp()},      {"hubenv", envField(1.0), emberRamp()},
                {"housing", panelField(13), steelRamp()},  {"wall", noiseField(14, 4), violetRamp()}};

  // Blades lie in the x-z plane and spin about y, the axis that points at the camera.
  MeshDef b;
  b.name = "BLADES";
  for (int k = 0; k < 5; ++k) {
    const double a0 = k * kTwoPi / 5;
    auto bladePoint = [a0](double s, double t, double side) {
      const double r = 40 + 180 * s;
      const double a = a0 + (t - 0.5) * (0.55 - 0.25 * s);
      const double twist = (t - 0.5) * 30 * (1 - s * 0.5);
      return Vec3{static_cast<float>(r * dcos(a)), static_cast<float>(twist + side), static_cast<float>(r * dsin(a))};
    };
    addSurface(b, 6, 2, [&](double s, double t) { return bladePoint(s, t, -2); }, blade, false);  // front, towards -y
    addSurface(b, 6, 2, [&](double s, double t) { return bladePoint(s, t, 2); }, blade, true);
  }
  b.rotation = spin(frames, 5, {0, 1, 0}, 24);
  p.def.meshes.push_back(std::move(b));
  MeshDef h;
  h.name = "HUB";
  addSphere(h, {0, -10, 0}, {42, 30, 42}, 16, 10, hub);
  h.pivot = {0, -10, 0};
  h.rotation = spin(frames, 5, {0, 1, 0}, 24);
  p.def.meshes.push_back(std::move(h));
  MeshDef c;
  c.name = "CAGE";
  for (int i = 1; i <= 4; ++i) addTorus(c, {0, -60, 0}, 60.0 * i, 3, 24, 3, cage, kPi / 2);
  p.def.meshes.push_back(std::move(c));
  MeshDef frame;
  frame.name = "HOUSING";
  addBox(frame, {0, 20, 250}, {270, 20, 20}, housing);
  addBox(frame, {0, 20, -250}, {270, 20, 20}, housing);
  addBox(frame, {250, 20, 0}, {20, 20, 230}, housing);
  addBox(frame, {-250, 20, 0}, {20, 20, 230}, housing);
  p.def.meshes.push_back(std::move(frame));
  MeshDef w;
  w.name = "WALL";
  addSurface(w, 8, 8, [](double s, double t) { return Vec3{static_cast<float>(-900 + 1800 * s), 120, static_cast<float>(-700 + 1400 * t)}; },
             wall, false, 3, 3);
  p.def.meshes.push_back(std::move(w));
  CameraDef cam = makeCamera(
      frames, 10,
      [](double t) { return Vec3{static_cast<float>(160 * dsin(t * kTwoPi)), static_cast<float>(-620 + 80 * dsin(t * 4 * kPi)), static_cast<float>(60 * dcos(t * kTwoPi))}; },
      [](double) { return Vec3{0, 0, 0}; });
  cam.fovKeys = scalarPath(frames, 20, [](double t) { return 50.0 + 18.0 * dcos(t * kTwoPi * 2); });
  p.def.cameras.push_back(std::move(cam));
  return p;
}

}  // namespace vrk::data
