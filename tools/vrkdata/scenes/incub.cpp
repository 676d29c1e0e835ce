// The incubator scene (scenes/incub): four straight corridors with ribs, flown through end to
// end.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

// Builds the incub pack: four corridor meshes laid end to end, each with three pairs of ribs, and
// one camera flying along x; there are no lights or lenses.
ScenePack incubScene() {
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
    // Section s spans x from s·900 to (s+1)·900, so the four sections join into one straight run
    // from 0 to 3600.
    addCorridor(m, s * 900.0f, (s + 1) * 900.0f, 6, 100, 160, walls, floor, grate, panel);
    for (int k = 0; k < 3; ++k) {
      // Ribs sit at 150, 450 and 750 into each section, one at y = 94 and one at y = -94; in
      // section 1 that is x = 1050, 1350, 1650.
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

}  // namespace vrk::data
