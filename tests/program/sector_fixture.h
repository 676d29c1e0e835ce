// A small scene for the sector mode, written as files by the data generator's 3DS writer:
// a large square in front of the camera, a square hidden behind it, an additive square
// hidden behind it too, a square that slides out of the view and one behind the camera.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/vpk_writer.h"
#include "test_util.h"
#include "tools/vrkdata/writer3ds.h"

namespace vrk::test {

// Mesh (scene object) indices of the sector scene.
enum SectorObject : int {
  kFront = 0,   // flat square filling the middle of the view
  kHidden = 1,  // flat square wholly behind kFront
  kGlass = 2,   // additive square wholly behind kFront
  kSlider = 3,  // flat square at the right, leaving the view half-way through
  kBehind = 4,  // flat square behind the camera
  kSectorMeshes = 5,
};
constexpr int kSectorKeyFrames = 10;  // frames of the keyframer header

// A square facing the camera (which looks along file +y) at depth y, centred on (x, z).
inline data::MeshDef facingSquare(const std::string& name, float x, float y, float z, float half, uint16_t material) {
  data::MeshDef m;
  m.name = name;
  m.vertices = {{x - half, y, z - half}, {x + half, y, z - half}, {x + half, y, z + half}, {x - half, y, z + half}};
  m.u = {0, 1, 1, 0};
  m.v = {0, 0, 1, 1};
  m.faces = {{0, 1, 2, material}, {0, 2, 3, material}};
  m.pivot = {x, y, z};
  return m;
}

inline data::SceneDef sectorSceneDef() {
  data::SceneDef scene;
  scene.fileName = "SECTOR.3DS";
  scene.frames = kSectorKeyFrames;
  scene.materials = {{"WHITE", 1, ""}, {"GLASS", 5, "glass.tga"}};
  scene.meshes.push_back(facingSquare("Front", 0, 0, 0, 20, 0));
  scene.meshes.push_back(facingSquare("Hidden", 0, 50, 0, 10, 0));
  scene.meshes.push_back(facingSquare("Glass", 5, 50, 0, 10, 1));
  data::MeshDef slider = facingSquare("Slider", 40, 0, 0, 5, 0);
  slider.position = {{0, {40, 0, 0}}, {kSectorKeyFrames - 1, {440, 0, 0}}};
  scene.meshes.push_back(slider);
  scene.meshes.push_back(facingSquare("Behind", 0, -200, 0, 10, 0));
  data::CameraDef camera;
  camera.name = "Camera01";
  camera.position = {0, -100, 0};
  camera.target = {0, 0, 0};
  scene.cameras.push_back(camera);
  return scene;
}

// Writes VRK.INI, SECTOR.TEX, SECTOR.3DS and the picture of the additive material into dir.
inline void writeSectorScene(const std::filesystem::path& dir) {
  const std::vector<uint8_t> scene = data::write3ds(sectorSceneDef());
  writeFile(dir / "SECTOR.3DS", std::string(scene.begin(), scene.end()));
  writeFile(dir / "SECTOR.TEX",
            "/* sector test scene */\nVERSION 13\nSCENE_NAME sector.3ds\nSECTOR_TRACK NONE\nFRAME_RATE 1\n"
            "FOG NO\nCOMPRESSION 1\nDIRECTORY tex\\\n"
            "MATERIAL WHITE RENDER_TYPE 1 COLOR 255 255 255\n"
            "MATERIAL GLASS RENDER_TYPE 5 FILE glass\n");
  writeFile(dir / "VRK.INI", "TEXTURE_SCRIPT sector.tex\nMIDAS_MODE 1\nXM_NAME vemo-1.xm\n");
  // A dark blue picture: added to the white clear colour it stays white.
  std::vector<uint8_t> indices(256 * 256, 1);
  std::vector<uint8_t> palette(768, 0);
  palette[3 + 2] = 64;
  std::filesystem::create_directories(dir / "tex");
  writeVpkFile((dir / "tex" / "GLASS.VPK").string(), packVpk8(indices.data(), indices.size(), palette.data(), 256, 256),
               VpkCompression::Gzip);
}

}  // namespace vrk::test
