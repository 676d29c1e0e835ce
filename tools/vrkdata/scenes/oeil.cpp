// The oeil scene (scenes/oeil): a giant eyeball in red fog behind rings to fly through, with two
// lens flares; its textures are PCX pictures.
#include <cmath>
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

ScenePack oeilScene() {
  ScenePack p{"scenes/oeil", "scenes\\oeil\\", "oeilopt2.3ds", "oeilopt2.tex", ""};
  // The same count sets the scene length, the eyeball's swing, the camera path and both light
  // paths, so changing it here retimes all of them together.
  const int frames = 1200;
  p.def.frames = frames;
  p.fog = true;
  p.fogDistance = 30000;
  p.fogR = 128;
  p.pcx = true;
  // The returned indices are the material numbers that the eyeball, rings and ground pass on;
  // write3ds throws for any face whose number is beyond the material list.
  const int eye = addMaterial(p, "EYE", {3, {"eye"}});
  const int rings = addMaterial(p, "RINGS", {0, {}});
  const int ground = addMaterial(p, "GROUND", {2, {"ground"}});
  p.textures = {
      {"eye",
       [](int x, int y) {
         const double lat = 1.0 - y / 255.0;  // 1 at the pole that faces the camera (texture row 0)
         // There are 24 whole sine periods across the 256 texels, so the iris streaks meet where
         // the texture wraps around in x.
         const double streak = 0.5 + 0.5 * dsin(x / 256.0 * kTwoPi * 24);
         // lat > 0.93 means y < 17.85, so rows 0 to 17 are the pupil; the iris test below then
         // takes rows 18 to 56 (y < 56.1).
         if (lat > 0.93) return 0.02;                                                 // pupil
         if (lat > 0.78) return 0.35 + 0.25 * streak + 0.1 * fbm(x / 16.0, y / 16.0, 41, 3);  // iris
         // A vein is a thin band where the noise lies within 0.02 of 0.5, and it darkens the white
         // by 0.3.
         const double vein = std::fabs(fbm(x / 32.0, y / 24.0, 42, 4, 8) - 0.5) < 0.02 ? 0.3 : 0.0;
         return 0.92 - vein - 0.1 * (0.78 - lat);
       },
       Ramp{{hexColor(0x000000), hexColor(0x5A0A08), hexColor(0xC04018), hexColor(0xF0D0B0), hexColor(0xFFFFFF)}}},
      {"ground", panelField(43), emberRamp()}};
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
        // The swap sends q = (0, 0, 800) to (0, -800, 0), so the sphere's z axis becomes -y.
        return Vec3{q.x, -q.z, q.y};
      },
      eye, false);
  e.rotation = swing(frames, 20, {0, 0, 1}, 0.45, 3);
  p.def.meshes.push_back(std::move(e));
  MeshDef r;
  r.name = "RINGS";
  // Twelve rings lie on the y axis at y = 1500, 3800, ..., 26800 (1500 + 11 x 2300), all at
  // positive y, while the camera stays between y = -9000 and -4000.
  for (int i = 0; i < 12; ++i) addTorus(r, {0, 1500.0f + i * 2300.0f, 0}, 2600, 60, 16, 3, rings, kPi / 2);
  p.def.meshes.push_back(std::move(r));
  MeshDef g;
  g.name = "GROUND";
  // A flat plane at z = -2200 spans x from -20000 to 20000 and y from -12000 to 30000, reaching
  // past both the camera's y range and the last ring.
  addSurface(g, 16, 16, [](double s, double t) { return Vec3{static_cast<float>(-20000 + 40000 * s), static_cast<float>(-12000 + 42000 * t), -2200}; },
             ground, false, 16, 16);
  p.def.meshes.push_back(std::move(g));
  p.def.cameras.push_back(makeCamera(
      frames, 20,
      [](double t) { return Vec3{static_cast<float>(1800 * dsin(t * kTwoPi)), static_cast<float>(-6500 + 2500 * dcos(t * kTwoPi)), static_cast<float>(400 * dsin(t * 4 * kPi))}; },
      [](double) { return Vec3{0, 0, 0}; }));
  for (int i = 0; i < 2; ++i)
    p.def.lights.push_back(makeLight("FLARE" + std::to_string(i + 1), {1.0f, 0.4f, 0.2f}, path(frames, 20, [i](double t) {
                                       // The second flare runs the other way (rate -2 instead of
                                       // 2), is offset by 0.5 and has the 300 argument negated, so
                                       // it mirrors the first.
                                       return orbit(t * (i ? -2 : 2) + i * 0.5, 1250, 300.0 * (i ? -1 : 1), 200, {0, -300, 0});
                                     })));
  p.lenses = {{{0, 1, 2, 1}, 1600, 6}, {{2, 1, 0}, 1200, 9, 1.4f, 1.0f}};
  return p;
}

}  // namespace vrk::data
