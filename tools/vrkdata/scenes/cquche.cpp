// The cquche scene (scenes/cquche): a head with a nose, eye sockets and eyes, swinging under a
// spinning halo.
#include <cmath>
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

// Builds the cquche pack: a head surface deformed from a sphere, two eye spheres and a halo torus,
// with one camera facing the face and no lights.
ScenePack cqucheScene() {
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
        // s sweeps a full turn of longitude and t runs from the south pole (lat -π/2) to the north
        // pole.
        const double lon = s * kTwoPi, lat = (t - 0.5) * kPi;
        double r = 1.0;
        const double front = -dcos(lat) * dsin(lon);  // the face looks along -y
        const double sideways = dcos(lat) * dcos(lon);
        const double up = dsin(lat);
        // The nose and sockets change the radius only on the facing half, where front > 0. The
        // nose adds up to 0.18 at the middle (sideways 0, up -0.05) and fades to nothing at
        // |sideways| 0.3.
        if (front > 0) {
          r += 0.18 * front * smoothstep(0.3, 0.0, std::fabs(sideways)) * smoothstep(0.45, 0.0, std::fabs(up + 0.05));  // nose
          // fabs mirrors one socket to both sides, centred at |sideways| 0.35, up 0.2, with a dent
          // of up to 0.12 fading out within 0.18.
          const double ex = std::fabs(sideways) - 0.35, ey = up - 0.2;
          r -= 0.12 * front * smoothstep(0.18, 0.0, std::sqrt(ex * ex + ey * ey));  // eye sockets
        }
        // Below up = -0.3 the width is narrowed for a jaw, down to 0.85 of it at the chin (up =
        // -1).
        const double jaw = up < -0.3 ? 0.85 + 0.15 * smoothstep(-1.0, -0.3, up) : 1.0;
        // The unit shape is scaled to 62 wide, 70 deep and 88 tall; y is negated so the face
        // points along -y.
        return Vec3{static_cast<float>(62 * r * sideways * jaw), static_cast<float>(-70 * r * front), static_cast<float>(88 * r * up)};
      },
      skin, false);
  head.rotation = swing(frames, 15, {0, 0, 1}, 0.7, 3);
  p.def.meshes.push_back(std::move(head));
  MeshDef e;
  e.name = "EYES";
  addSphere(e, {-22, -58, 18}, {9, 6, 9}, 10, 6, eyes);
  addSphere(e, {22, -58, 18}, {9, 6, 9}, 10, 6, eyes);
  // The same swing keys as the head, so the eyes (at y = -58, in front of the sockets) move with
  // it.
  e.rotation = swing(frames, 15, {0, 0, 1}, 0.7, 3);
  p.def.meshes.push_back(std::move(e));
  MeshDef h;
  h.name = "HALO";
  addTorus(h, {0, 0, 0}, 130, 6, 36, 4, halo, 1.2);
  h.rotation = spin(frames, 15, {0, 0, 1}, 3);
  p.def.meshes.push_back(std::move(h));
  // The eye stays at y = -330 in front of the face, swaying ±90 in x and 20 ± 30 in z, and always
  // aims near the head's centre.
  p.def.cameras.push_back(makeCamera(
      frames, 15, [](double t) { return Vec3{static_cast<float>(90 * dsin(t * kTwoPi)), -330, static_cast<float>(20 + 30 * dsin(t * 4 * kPi))}; },
      [](double) { return Vec3{0, 0, 5}; }));
  return p;
}

}  // namespace vrk::data
