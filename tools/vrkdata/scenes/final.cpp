// The final scene (scenes/final2): a torus-knot tube inside a transparent shell, a circle of
// pillars and four star flares.
#include <cmath>
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

ScenePack finalScene() {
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
        const Vec3 c = knot(s), n = knot(s + 0.001);
        Vec3 d = n - c;
        const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = d * static_cast<float>(1.0 / len);
        // Frame: side = d x z, up = side x d.
        Vec3 side{d.y, -d.x, 0};
        const double sl = std::sqrt(side.x * side.x + side.y * side.y) + 1e-9;
        side = side * static_cast<float>(1.0 / sl);
        const Vec3 up{side.y * d.z - side.z * d.y, side.z * d.x - side.x * d.z, side.x * d.y - side.y * d.x};
        const double b = t * kTwoPi;
        return c + side * static_cast<float>(22 * dcos(b)) + up * static_cast<float>(22 * dsin(b));
      },
      core, false, 8, 1);
  k.rotation = spin(frames, 10, {0, 0, 1}, 3);
  p.def.meshes.push_back(std::move(k));
  MeshDef sh;
  sh.name = "SHELL";
  addSphere(sh, {}, {300, 300, 300}, 14, 8, shell);
  sh.rotation = spin(frames, 10, {1, 0, 0}, -2);
  p.def.meshes.push_back(std::move(sh));
  MeshDef pl;
  pl.name = "PILLARS";
  for (int i = 0; i < 8; ++i) {
    const double a = i * kTwoPi / 8;
    addBox(pl, {static_cast<float>(620 * dcos(a)), static_cast<float>(620 * dsin(a)), 40}, {25, 25, 180}, pillars);
  }
  p.def.meshes.push_back(std::move(pl));
  MeshDef f;
  f.name = "FLOOR";
  addSurface(f, 12, 12, [](double s, double t) { return Vec3{static_cast<float>(-900 + 1800 * s), static_cast<float>(-900 + 1800 * t), -140}; },
             floor, false, 4, 4);
  p.def.meshes.push_back(std::move(f));
  CameraDef cam = makeCamera(frames, 10, [](double t) { return orbit(t * 2, 950, 160, 140); }, [](double) { return Vec3{0, 0, 10}; });
  cam.fovKeys = scalarPath(frames, 25, [](double t) { return 55.0 - 22.0 * dsin(t * kTwoPi * 3); });
  cam.rollKeys = scalarPath(frames, 25, [](double t) { return 18.0 * dsin(t * kTwoPi * 2); });
  p.def.cameras.push_back(std::move(cam));
  const uint32_t colors[4] = {0xFFC060, 0xFF60C0, 0x60A0FF, 0xFFFFFF};
  for (int i = 0; i < 4; ++i)
    p.def.lights.push_back(makeLight("STAR" + std::to_string(i + 1),
                                     {static_cast<float>(hexColor(colors[i]).r), static_cast<float>(hexColor(colors[i]).g),
                                      static_cast<float>(hexColor(colors[i]).b)},
                                     path(frames, 20, [i](double t) { return orbit(t * (i % 2 ? 3 : -3) + i * 0.25, 330, 40.0 * (i - 1.5), 60); })));
  p.lenses = {{{0, 1, 2}, 260, 3}, {{1, 2}, 200, 5}, {{2, 0, 1}, 240, 8, 1.5f, 0.7f}, {{0, 2}, 180, 11}};
  return p;
}

}  // namespace vrk::data
