// 3D Studio chunk writer. Every chunk is a 6-byte header (id, length including the header)
// followed by its data and children; lengths are patched once the children are written.
#include "tools/vrkdata/writer3ds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/vrkdata/common.h"

namespace vrk::data {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// Cameras count twice because write3ds gives each one a target node and a camera node in the
// keyframer.
int SceneDef::objectCount() const {
  return static_cast<int>(meshes.size() + 2 * cameras.size() + lights.size());
}

int SceneDef::faceCount() const {
  int n = 0;
  for (const MeshDef& m : meshes) n += static_cast<int>(m.faces.size());
  return n;
}

namespace {

enum ChunkId : uint16_t {
  kMain = 0x4D4D,
  kVersion = 0x0002,
  kColorF = 0x0010,
  kEditor = 0x3D3D,
  kMeshVersion = 0x3D3E,
  kObject = 0x4000,
  kTriMesh = 0x4100,
  kVertices = 0x4110,
  kFaces = 0x4120,
  kFaceMaterial = 0x4130,
  kMapping = 0x4140,
  kLocalAxes = 0x4160,
  kLight = 0x4600,
  kLightRange1 = 0x4659,
  kLightRange2 = 0x465A,
  kCamera = 0x4700,
  kMatName = 0xA000,
  kMatShading = 0xA100,
  kMatTexMap = 0xA200,
  kMatMapName = 0xA300,
  kMaterial = 0xAFFF,
  kKeyframer = 0xB000,
  kObjectNode = 0xB002,
  kCameraNode = 0xB003,
  kTargetNode = 0xB004,
  kLightNode = 0xB005,
  kSegment = 0xB008,
  kKfHeader = 0xB00A,
  kNodeHeader = 0xB010,
  kPivot = 0xB013,
  kPosTrack = 0xB020,
  kRotTrack = 0xB021,
  kFovTrack = 0xB023,
  kRollTrack = 0xB024,
};

// Builds the file in one byte buffer. open writes the id and a zero length and returns the chunk's
// offset; close sets that length to everything written since. Chunks must therefore be closed
// innermost first, and a chunk left open keeps length 0. A material name chunk for "EYE" closes at
// 6 + 4 = 10 bytes.
class ChunkWriter {
 public:
  size_t open(uint16_t id) {
    const size_t start = out.size();
    putU16(out, id);
    putU32(out, 0);
    return start;
  }
  void close(size_t start) {
    const uint32_t length = static_cast<uint32_t>(out.size() - start);
    // The length is stored low byte first, in the four bytes after the id.
    for (int i = 0; i < 4; ++i) out[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  void word(uint32_t v) {
    // Every count and face index goes through word, so a mesh with more than 65535 vertices or
    // faces throws instead of wrapping.
    if (v > 0xFFFF) throw std::runtime_error("3ds: count above 65535");
    putU16(out, v);
  }
  void dword(uint32_t v) { putU32(out, v); }
  void real(float v) { putF32(out, v); }
  // The comma operator keeps the x, y, z order.
  void vec(Vec3 v) { real(v.x), real(v.y), real(v.z); }
  void string(const std::string& s) {
    // That allows 79 characters plus the terminating zero written below.
    if (s.size() > 79) throw std::runtime_error("3ds: name longer than 79 characters");
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  std::vector<uint8_t> out;
};

// A material chunk holds its name and shading word, plus a texture-map chunk naming the picture
// only when mapName is set.
void writeMaterial(ChunkWriter& w, const MaterialDef& m) {
  const size_t entry = w.open(kMaterial);
  size_t c = w.open(kMatName);
  w.string(m.name);
  w.close(c);
  c = w.open(kMatShading);
  w.word(static_cast<uint32_t>(m.shading));
  w.close(c);
  if (!m.mapName.empty()) {
    const size_t map = w.open(kMatTexMap);
    c = w.open(kMatMapName);
    w.string(m.mapName);
    w.close(c);
    w.close(map);
  }
  w.close(entry);
}

void writeKeyHeader(ChunkWriter& w, int frame) {
  w.dword(static_cast<uint32_t>(frame));
  w.word(0);  // no spline values follow
}

// A flags word, two zero dwords, then the key count; each key then starts with writeKeyHeader's
// frame and zero flags.
void writeTrackHeader(ChunkWriter& w, size_t keys) {
  w.word(0);
  w.dword(0);
  w.dword(0);
  w.dword(static_cast<uint32_t>(keys));
}

void writePosTrack(ChunkWriter& w, const std::vector<PosKeyDef>& keys) {
  const size_t c = w.open(kPosTrack);
  writeTrackHeader(w, keys.size());
  for (const PosKeyDef& k : keys) writeKeyHeader(w, k.frame), w.vec(k.value);
  w.close(c);
}

void writeRotTrack(ChunkWriter& w, const std::vector<RotKeyDef>& keys) {
  const size_t c = w.open(kRotTrack);
  writeTrackHeader(w, keys.size());
  for (const RotKeyDef& k : keys) writeKeyHeader(w, k.frame), w.real(k.angle), w.vec(k.axis);
  w.close(c);
}

void writeScalarTrack(ChunkWriter& w, uint16_t id, const std::vector<ScalarKeyDef>& keys) {
  const size_t c = w.open(id);
  writeTrackHeader(w, keys.size());
  for (const ScalarKeyDef& k : keys) writeKeyHeader(w, k.frame), w.real(k.value);
  w.close(c);
}

void writeNodeHeader(ChunkWriter& w, const std::string& name) {
  const size_t c = w.open(kNodeHeader);
  w.string(name);
  w.word(0x4000);
  w.word(0);
  w.word(0xFFFF);  // no parent
  w.close(c);
}

// Face material groups need the material names, so meshes are written here with them.
void writeMeshWithGroups(ChunkWriter& w, const MeshDef& m, const std::vector<MaterialDef>& materials) {
  const size_t object = w.open(kObject);
  w.string(m.name);
  const size_t mesh = w.open(kTriMesh);
  size_t c = w.open(kVertices);
  w.word(static_cast<uint32_t>(m.vertices.size()));
  for (const Vec3& v : m.vertices) w.vec(v);
  w.close(c);
  c = w.open(kMapping);
  // u and v are read in step for every index of u, so v must have at least as many entries.
  w.word(static_cast<uint32_t>(m.u.size()));
  // The reader turns v into 255 - 255 v texels and raises negative results to 0, so v above 1
  // would not repeat the texture. Moving every v of the mesh down by whole units keeps them at
  // or below 1; it shifts the texture by only a texel per unit (255 is -1 modulo 256).
  float highestV = 0.0f;
  for (float v : m.v) highestV = std::max(highestV, v);
  // With a highest v of 2.3 the shift is ceil(2.3) - 1 = 2, and v then runs up to 0.3; a highest v
  // of exactly 2 shifts by 1, leaving 1.
  const float vShift = highestV > 1.0f ? std::ceil(highestV) - 1.0f : 0.0f;
  for (size_t i = 0; i < m.u.size(); ++i) w.real(m.u[i]), w.real(m.v[i] - vShift);
  w.close(c);
  c = w.open(kLocalAxes);
  // Three unit axes, followed by the pivot as the origin.
  const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, m.pivot.x, m.pivot.y, m.pivot.z};
  for (float f : axes) w.real(f);
  w.close(c);
  const size_t faces = w.open(kFaces);
  w.word(static_cast<uint32_t>(m.faces.size()));
  for (const Triangle& t : m.faces) {
    // An index past the vertex list throws with the mesh name instead of writing a face that the
    // vertices cannot back.
    if (t.a >= m.vertices.size() || t.b >= m.vertices.size() || t.c >= m.vertices.size())
      throw std::runtime_error("3ds: face index beyond the vertices of " + m.name);
    w.word(t.a), w.word(t.b), w.word(t.c), w.word(7);
  }
  // There is one group for each material the mesh uses, listing its face numbers; materials with
  // no faces here get no group. The groups sit inside the faces chunk, which is why that chunk
  // closes after them.
  for (size_t mat = 0; mat < materials.size(); ++mat) {
    std::vector<uint16_t> list;
    for (size_t i = 0; i < m.faces.size(); ++i)
      if (m.faces[i].material == mat) list.push_back(static_cast<uint16_t>(i));
    if (list.empty()) continue;
    c = w.open(kFaceMaterial);
    w.string(materials[mat].name);
    w.word(static_cast<uint32_t>(list.size()));
    for (uint16_t f : list) w.word(f);
    w.close(c);
  }
  w.close(faces);
  w.close(mesh);
  w.close(object);
}

}  // namespace

// Writes the main chunk with a version, then the editor part (materials first, then meshes,
// cameras and lights), then the keyframer part (header, segment, then object, camera and light
// nodes). The whole file is returned as bytes.
std::vector<uint8_t> write3ds(const SceneDef& scene) {
  ChunkWriter w;
  const size_t main = w.open(kMain);
  size_t c = w.open(kVersion);
  w.dword(3);
  w.close(c);

  const size_t editor = w.open(kEditor);
  c = w.open(kMeshVersion);
  w.dword(3);
  w.close(c);
  for (const MaterialDef& m : scene.materials) writeMaterial(w, m);
  for (const MeshDef& m : scene.meshes) {
    // Every face's material is checked before the mesh is written, so an unknown index throws with
    // the mesh's name.
    for (const Triangle& t : m.faces)
      if (t.material >= scene.materials.size()) throw std::runtime_error("3ds: unknown material in " + m.name);
    writeMeshWithGroups(w, m, scene.materials);
  }
  for (const CameraDef& cam : scene.cameras) {
    const size_t object = w.open(kObject);
    w.string(cam.name);
    c = w.open(kCamera);
    w.vec(cam.position);
    w.vec(cam.target);
    w.real(cam.bank);
    w.real(cam.lens);
    w.close(c);
    w.close(object);
  }
  for (const LightDef& light : scene.lights) {
    const size_t object = w.open(kObject);
    w.string(light.name);
    const size_t l = w.open(kLight);
    w.vec(light.position);
    c = w.open(kColorF);
    w.vec(light.color);
    w.close(c);
    c = w.open(kLightRange1);
    w.real(light.range1);
    w.close(c);
    c = w.open(kLightRange2);
    w.real(light.range2);
    w.close(c);
    w.close(l);
    w.close(object);
  }
  w.close(editor);

  const size_t kf = w.open(kKeyframer);
  c = w.open(kKfHeader);
  w.word(5);
  w.string(scene.fileName);
  // The header carries the scene's file name and its frame count, which the segment below repeats
  // as its end.
  w.dword(static_cast<uint32_t>(scene.frames));
  w.close(c);
  c = w.open(kSegment);  // must follow the header: the reader handles that chunk twice
  w.dword(0);
  w.dword(static_cast<uint32_t>(scene.frames));
  w.close(c);
  for (const MeshDef& m : scene.meshes) {
    const size_t node = w.open(kObjectNode);
    writeNodeHeader(w, m.name);
    c = w.open(kPivot);
    w.vec(m.pivot);
    w.close(c);
    // A mesh without position keys gets one key at frame 0 at its pivot; without rotation keys, it
    // gets one key of angle 0 about z.
    writePosTrack(w, m.position.empty() ? std::vector<PosKeyDef>{{0, m.pivot}} : m.position);
    writeRotTrack(w, m.rotation.empty() ? std::vector<RotKeyDef>{{0, 0.0f, {0, 0, 1}}} : m.rotation);
    w.close(node);
  }
  for (const CameraDef& cam : scene.cameras) {
    // The target node comes first: the first position track naming a camera animates its target.
    size_t node = w.open(kTargetNode);
    writeNodeHeader(w, cam.name);
    // Without keys, each node is held at the camera's static target or position by a single
    // frame-0 key.
    writePosTrack(w, cam.targetKeys.empty() ? std::vector<PosKeyDef>{{0, cam.target}} : cam.targetKeys);
    w.close(node);
    node = w.open(kCameraNode);
    writeNodeHeader(w, cam.name);
    writePosTrack(w, cam.positionKeys.empty() ? std::vector<PosKeyDef>{{0, cam.position}} : cam.positionKeys);
    // Field of view and roll tracks are written only when keys exist.
    if (!cam.fovKeys.empty()) writeScalarTrack(w, kFovTrack, cam.fovKeys);
    if (!cam.rollKeys.empty()) writeScalarTrack(w, kRollTrack, cam.rollKeys);
    w.close(node);
  }
  for (const LightDef& light : scene.lights) {
    const size_t node = w.open(kLightNode);
    writeNodeHeader(w, light.name);
    // A light without keys gets one frame-0 key at its static position.
    writePosTrack(w, light.positionKeys.empty() ? std::vector<PosKeyDef>{{0, light.position}} : light.positionKeys);
    w.close(node);
  }
  w.close(kf);
  w.close(main);
  return std::move(w.out);
}

}  // namespace vrk::data
