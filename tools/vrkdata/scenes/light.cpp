// The light scene (scenes/env): three orbs on orbits, a twisted ribbon and a ring, lit by
// three flares.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

// Builds the light pack: three orbiting orb meshes, a two-sided twisted ribbon, a ring, a camera
// orbiting the centre, and three lights on the orbs' paths.
ScenePack lightScene() {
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
    // Orb i circles i + 1 times per loop, starting a third of a loop after the one before.
    m.position = path(frames, 15, [i](double t) { return orbit(t * (i + 1) + i / 3.0, 160, 0, 60); });
    // The pivot becomes the first key position and the vertices are moved there, so the sphere's
    // centre is the pivot at the orb's starting place.
    m.pivot = m.position.front().value;
    for (Vec3& v : m.vertices) v = v + m.pivot;
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef rb;
  rb.name = "RIBBON";
  addSurface(rb, 48, 1,
             [](double s, double t) {
               // w spans a 40 unit band across the 220 radius circle, and the twist tw is 1.5 per
               // radian. At a = 2π the twist is 3π, so the band's end is flipped and each edge
               // meets the opposite one.
               const double a = s * kTwoPi, w = (t - 0.5) * 40, tw = a * 1.5;
               return Vec3{static_cast<float>((220 + w * dcos(tw)) * dcos(a)), static_cast<float>((220 + w * dcos(tw)) * dsin(a)), static_cast<float>(w * dsin(tw))};
             },
             ribbon, false, 4, 1);
  // The same band again with the last flag set, giving the second side of the ribbon.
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
  addTorus(r, {}, 90, 10, 24, 6, ring, 0.9);
  r.rotation = spin(frames, 15, {1, 0, 0}, 3);
  p.def.meshes.push_back(std::move(r));
  // The eye orbits once per loop at radius 620 and always looks at the origin; the field of view
  // swings 48 ± 12 three times.
  CameraDef cam = makeCamera(frames, 15, [](double t) { return orbit(t, 620, 120, 60); }, [](double) { return Vec3{0, 0, 0}; });
  cam.fovKeys = scalarPath(frames, 30, [](double t) { return 48.0 + 12.0 * dsin(t * kTwoPi * 3); });
  p.def.cameras.push_back(std::move(cam));
  // The lights use the same orbit expression as the orbs, so each light sits at the centre of its
  // orb.
  for (int i = 0; i < 3; ++i)
    p.def.lights.push_back(makeLight("LIGHT" + std::to_string(i + 1), {1, 0.8f, 0.5f},
                                     path(frames, 15, [i](double t) { return orbit(t * (i + 1) + i / 3.0, 160, 0, 60); })));
  p.lenses = {{{0, 1}, 160, 6}, {{1, 0}, 140, 8}, {{0}, 200, 10, 1.8f, 0.6f}};
  return p;
}

}  // namespace vrk::data
