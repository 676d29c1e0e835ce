// A 3D Studio scene description and its writer: the chunk subset that the engine's scene
// reader walks (editor data with materials, meshes, cameras and omni lights; keyframer with
// position, rotation, field-of-view and roll tracks). Coordinates are the file's own
// (z up); the reader turns them into the engine's axes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::data {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);

struct PosKeyDef {
  int frame;
  Vec3 value;
};
// A rotation key as the file stores it: an angle (radians) about an axis (file axes).
struct RotKeyDef {
  int frame;
  float angle;
  Vec3 axis;
};
struct ScalarKeyDef {
  int frame;
  float value;  // degrees
};

struct MaterialDef {
  std::string name;
  int shading = 3;      // chunk 0xA100 (the texture script replaces it)
  std::string mapName;  // chunk 0xA300, for reference only
};

struct Triangle {
  uint16_t a, b, c;
  uint16_t material;  // index into SceneDef::materials
};

struct MeshDef {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<float> u, v;  // one pair per vertex, 0 to 1
  std::vector<Triangle> faces;
  std::vector<PosKeyDef> position;  // keyframer track; empty means a single key at the pivot
  std::vector<RotKeyDef> rotation;  // empty means no rotation
  Vec3 pivot;  // centre of rotation (vertices are stored in world position)
};

struct CameraDef {
  std::string name;
  Vec3 position, target;
  float bank = 0, lens = 35;
  std::vector<PosKeyDef> positionKeys;  // of the camera
  std::vector<PosKeyDef> targetKeys;    // of its target
  std::vector<ScalarKeyDef> fovKeys;
  std::vector<ScalarKeyDef> rollKeys;
};

struct LightDef {
  std::string name;
  Vec3 position;
  Vec3 color{1, 1, 1};
  float range1 = 100, range2 = 400;
  std::vector<PosKeyDef> positionKeys;
};

struct SceneDef {
  std::string fileName;  // stored in the keyframer header
  int frames = 100;      // keyframer frame count (before the frame-rate factor)
  std::vector<MaterialDef> materials;
  std::vector<MeshDef> meshes;
  std::vector<CameraDef> cameras;
  std::vector<LightDef> lights;
  // Scene objects the reader creates: one per mesh, camera and light, plus a target per camera.
  int objectCount() const;
  int faceCount() const;
};

// The whole file: main chunk 0x4D4D with version, editor data and keyframer.
std::vector<uint8_t> write3ds(const SceneDef& scene);

}  // namespace vrk::data
