// The nouvo scene (scenes/nouvo): five rows of spinning cubes over a frame, and a monolith
// bearing the text VRK.
#include <string>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/mesh_kit.h"
#include "tools/vrkdata/scene_pack.h"
#include "tools/vrkdata/texture_fields.h"

namespace vrk::data {

ScenePack nouvoScene() {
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
    m.pivot = {0, y, 30};
    m.rotation = spin(frames, 20, {1, 0, 0}, row % 2 ? 4 : -4);
    p.def.meshes.push_back(std::move(m));
  }
  MeshDef fr;
  fr.name = "FRAME";
  addTiledBox(fr, {0, 0, -40}, {360, 360, 8}, 60, frame);
  p.def.meshes.push_back(std::move(fr));
  MeshDef fl;
  fl.name = "FLOOR";
  // Tiles as wide as the frame's half, none under the frame: a floor face there would sort by
  // its own middle against the frame's smaller tiles and cover them.
  const float tile = 360;
  for (int j = -6; j < 6; ++j)
    for (int i = -6; i < 6; ++i) {
      if ((i == -1 || i == 0) && (j == -1 || j == 0)) continue;
      const float x0 = i * tile, y0 = j * tile, x1 = x0 + tile, y1 = y0 + tile;
      addQuad(fl, {x0, y0, -60}, {x1, y0, -60}, {x1, y1, -60}, {x0, y1, -60}, floor);
    }
  p.def.meshes.push_back(std::move(fl));
  MeshDef mo;
  mo.name = "MONOLITH";
  addBox(mo, {0, 0, 200}, {60, 60, 120}, mono);
  mo.pivot = {0, 0, 200};
  mo.rotation = spin(frames, 20, {0, 0, 1}, -2);
  p.def.meshes.push_back(std::move(mo));
  CameraDef cam = makeCamera(frames, 20, [](double t) { return orbit(t * 2, 800, 320, 150); }, [](double t) { return Vec3{0, 0, static_cast<float>(60 + 40 * dsin(t * 6 * kPi))}; });
  cam.rollKeys = scalarPath(frames, 40, [](double t) { return 360.0 * t; });
  p.def.cameras.push_back(std::move(cam));
  return p;
}

}  // namespace vrk::data
