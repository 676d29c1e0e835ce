// Reader of 3D Studio scene files: a walk over the chunk tree that fills the scene record,
// then the preparation for playback (relative vertices, expanded tracks, normals).
#include "engine/read3ds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/bytes.h"
#include "core/console.h"
#include "core/dosfile.h"
#include "engine/keyframer.h"

namespace vrk {

// Throws a SceneReaderError with the banner in front of the body. It never returns, and every
// reader check below depends on that.
void sceneReaderReport(std::string body) {
  SceneReaderError error;
  error.kind = FatalKind::Complete;
  error.message = kReaderBanner + body;
  throw error;
}

// Wraps a one-line message as "--> message" followed by the abort line.
void sceneReaderError(std::string_view message) {
  std::string body = "--> ";
  body += message;
  body += "\nProgram Aborted\n";
  sceneReaderReport(std::move(body));
}

namespace {

// Bounds the recursion of walk, which uses one stack frame per nested chunk.
constexpr int kMaxChunkDepth = 64;       // far deeper than any file 3D Studio writes
constexpr size_t kChunkHeaderBytes = 6;  // id (word) and length (dword)
constexpr size_t kMaxStringBytes = 80;   // a string stops after 80 bytes

// Appends one zeroed element to a growing record array; count is incremented.
template <typename T>
T& appendElement(T*& array, int32_t& count) {
  // Grows the array by one element with realloc, so an earlier reference into it may no longer be
  // valid. That is why callers index the array again after a later append. The count is raised
  // only once the element exists and is zeroed.
  T* grown = static_cast<T*>(std::realloc(array, (static_cast<size_t>(count) + 1) * sizeof(T)));
  if (!grown) sceneReaderError("ERROR : Not enough memory for the scene records !\n");
  array = grown;
  T& element = array[count];
  std::memset(&element, 0, sizeof(T));
  ++count;
  return element;
}

void copyTruncated(char* destination, size_t size, const char* text) {
  // At most size − 1 bytes are copied and a zero always follows, so size must be at least 1.
  const size_t length = strnlen(text, size - 1);
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

class Reader3ds {
 public:
  // The reader keeps references to the file bytes and the scene, and both must outlive it.
  Reader3ds(const std::string& data, Scene& scene) : data_(data), s_(scene) {}

  void readMain() {
    traceOut("Entering : Main Chunk\n");
    // The file must start with a whole chunk header whose id is the main chunk. Its length must
    // cover its header and fit in the file. The walk then reads its children up to its end.
    if (data_.size() < kChunkHeaderBytes || readWord() != kChunkMain) {
      sceneReaderError("ERROR : Invalid 3DS File !\n");
    }
    const uint32_t length = readDword();
    const size_t end = checkedChunkEnd(0, length);
    walk(static_cast<uint32_t>(end));
  }

 private:
  // ---- primitive reads, every one checked against the bytes left in the file ----
  void need(size_t bytes) {
    // Written as a subtraction from the bytes left, so nothing can overflow. pos_ never passes
    // data_.size(), since every advance is either checked here or set to a checked chunk end.
    if (bytes > data_.size() - pos_) sceneReaderError("ERROR : Unexpected end of 3DS file !\n");
  }
  uint8_t readByte() {
    need(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  uint16_t readWord() {
    need(2);
    // readLe16 and readLe32 read little-endian values, as the file stores them.
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + pos_);
    pos_ += 2;
    return readLe16(p);
  }
  uint32_t readDword() {
    need(4);
    const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + pos_);
    pos_ += 4;
    return readLe32(p);
  }
  float readFloat() {
    const uint32_t bits = readDword();
    float value;
    // The four bytes are taken as the bits of an IEEE single-precision float.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Bytes up to and including a zero byte, at most 80; the text kept always ends in zero.
  void readString(char (&text)[kMaxStringBytes]) {
    // If 80 bytes pass without a zero, all 80 are consumed and the last is replaced by the
    // terminator, keeping 79 characters.
    size_t length = 0;
    while (length < kMaxStringBytes) {
      const char c = static_cast<char>(readByte());
      text[length++] = c;
      if (c == '\0') return;
    }
    text[kMaxStringBytes - 1] = '\0';
  }
  // Position (x, y, z) of the file in engine axes (x, -z, y).
  void readPoint(float* point) {
    // The file point (1, 2, 3) becomes (1, −3, 2).
    const float x = readFloat();
    const float y = readFloat();
    const float z = readFloat();
    point[0] = x;
    point[1] = -z;
    point[2] = y;
  }
  // Refuses a list of count records of recordBytes each that runs past the chunk's end.
  void needRecords(size_t count, size_t recordBytes, size_t chunkEnd, const char* what) {
    // pos_ is tested first so the subtraction cannot wrap, and the division keeps count times size
    // from overflowing. With 100 bytes left, 12-byte records allow 8.
    if (pos_ > chunkEnd || count > (chunkEnd - pos_) / recordBytes) {
      sceneReaderError(std::string("ERROR : ") + what + " runs past its chunk !\n");
    }
  }
  size_t checkedChunkEnd(size_t start, uint32_t length) {
    // A length shorter than its own header would put the chunk's end before its data. The sum
    // cannot overflow because length is 32 bits.
    if (length < kChunkHeaderBytes) sceneReaderError("ERROR : Bad 3DS chunk length !\n");
    const size_t end = start + length;
    if (end > data_.size()) sceneReaderError("ERROR : 3DS chunk runs past the end of the file !\n");
    return end;
  }

  // ---- the chunk walk ----
  // Reads chunks from the current position, each handled and then left at its end, as long
  // as the end of the chunk just handled lies before parentEnd. At least one chunk is read,
  // unless the file has ended.
  void walk(uint32_t parentEnd) {
    // Depth rises on entry and falls on exit, so it counts the chunks currently open.
    if (++depth_ > kMaxChunkDepth) sceneReaderError("ERROR : 3DS chunks nested too deeply !\n");
    uint32_t end = 0;
    do {
      // An empty parent at the end of the file reads nothing.
      if (pos_ >= data_.size()) break;
      const size_t start = pos_;
      need(kChunkHeaderBytes);
      const uint16_t id = readWord();
      const uint32_t length = readDword();
      const size_t chunkEnd = checkedChunkEnd(start, length);
      handleChunk(id, chunkEnd);
      // Whatever the handler read, the walk goes on from the chunk's end. Unread bytes are
      // skipped, and a read that went past the end is undone.
      pos_ = chunkEnd;
      end = static_cast<uint32_t>(chunkEnd);
    } while (end < parentEnd);
    --depth_;
  }
  void walkChildren(size_t chunkEnd) { walk(static_cast<uint32_t>(chunkEnd)); }

  // Container ids only recurse into their children, and the other known ids read their own data.
  // Unknown ids are skipped whole by the walk.
  void handleChunk(uint16_t id, size_t end) {
    switch (id) {
      case kChunkEditor:
      case kChunkTextureMap:
      case kChunkMaterialEntry:
      case kChunkKeyframer:
      case kChunkObjectNode:
      case kChunkCameraNode:
      case kChunkTargetNode:
      case kChunkLightNode:
        walkChildren(end);
        break;
      case kChunkNamedObject: readNamedObject(end); break;
      case kChunkTriangleMesh: readTriangleMesh(end); break;
      case kChunkVertices: readVertices(end); break;
      case kChunkFaces: readFaces(end); break;
      case kChunkMaterialGroup: readMaterialGroups(end); break;
      case kChunkMapping: readMapping(end); break;
      case kChunkLocalAxes: readLocalAxes(); break;
      case kChunkLight: readLight(end); break;
      // Spotlight data is left unread.
      case kChunkSpotlight: break;
      case kChunkLightRange1: readLightRange1(); break;
      case kChunkLightRange2: readLightRange2(); break;
      case kChunkCamera: readCamera(); break;
      case kChunkMaterialName: readMaterialName(); break;
      case kChunkMaterialRender: readMaterialRender(); break;
      case kChunkMapName: readMapName(); break;
      case kChunkSegment:
        s_.kfStart = static_cast<int32_t>(readDword());
        s_.kfEnd = static_cast<int32_t>(readDword());
        break;
      case kChunkKeyframerHeader: readKeyframerHeader(end); break;
      case kChunkNodeHeader: readNodeHeader(); break;
      case kChunkPivot: readPivot(); break;
      case kChunkPositionTrack: readPositionTrack(end); break;
      case kChunkRotationTrack: readRotationTrack(end); break;
      case kChunkFovTrack: readScalarTrack(end, ScalarTrack::Fov); break;
      case kChunkRollTrack: readScalarTrack(end, ScalarTrack::Roll); break;
      default: break;  // skipped by its length, children unread
    }
  }

  // ---- editor data ----
  void readNamedObject(size_t end) {
    // The default name is set before the string is read. The object is then named from the file,
    // cut to kObjectNameSize, and its sub-chunks are walked.
    SceneObject& object = appendElement(s_.object, s_.nbrobj);
    copyTruncated(object.name, sizeof object.name, "NO_NAME");
    char name[kMaxStringBytes];
    readString(name);
    copyTruncated(s_.object[s_.nbrobj - 1].name, kObjectNameSize, name);
    walkChildren(end);
  }

  // Mesh, light and camera chunks belong to the object named last. One that appears outside any
  // named object stops the reader.
  int32_t lastObject(const char* what) {
    if (s_.nbrobj == 0) sceneReaderError(std::string("ERROR : ") + what + " outside a named object !\n");
    return s_.nbrobj - 1;
  }

  Mesh& currentMesh(const char* what) {
    if (currentMesh_ < 0) sceneReaderError(std::string("ERROR : ") + what + " outside a triangle mesh !\n");
    return s_.mesh[currentMesh_];
  }

  // currentMesh_ is set before the children are walked, so the vertex, face and mapping lists
  // inside find this mesh. It stays set afterwards for later chunks.
  void readTriangleMesh(size_t end) {
    const int32_t objectIndex = lastObject("triangle mesh");
    s_.object[objectIndex].type = kObjectMesh;
    Mesh& mesh = appendElement(s_.mesh, s_.nbrmesh);
    mesh.object = objectIndex;
    copyTruncated(mesh.name, sizeof mesh.name, s_.object[objectIndex].name);
    currentMesh_ = s_.nbrmesh - 1;
    walkChildren(end);
  }

  // Each vertex is twelve bytes: three floats. A second vertex list replaces the first, and
  // memUsed is lowered for the old list before the new one is counted. calloc asks for at least
  // one element, so an empty list still gets an array.
  void readVertices(size_t end) {
    Mesh& mesh = currentMesh("vertex list");
    const uint16_t count = readWord();
    needRecords(count, 12, end, "vertex list");
    std::free(mesh.vertex);
    s_.memUsed -= static_cast<uint32_t>(mesh.nbrvertex) * kVertexBytes;
    mesh.nbrvertex = 0;
    mesh.vertex = static_cast<Vertex*>(std::calloc(count ? count : 1, sizeof(Vertex)));
    if (!mesh.vertex) sceneReaderError("ERROR : Not enough memory for the vertices !\n");
    mesh.nbrvertex = count;
    s_.memUsed += static_cast<uint32_t>(count) * kVertexBytes;
    for (int i = 0; i < count; ++i) readPoint(mesh.vertex[i].pos);
  }

  // Each face is eight bytes: three vertex indices and a flags word. The scene's face total is
  // kept in step when a list is replaced, and each face defaults to material 0. The walk
  // afterwards reads the chunks inside the face chunk, such as material groups.
  void readFaces(size_t end) {
    Mesh& mesh = currentMesh("face list");
    const uint16_t count = readWord();
    needRecords(count, 8, end, "face list");
    std::free(mesh.face);
    s_.memUsed -= static_cast<uint32_t>(mesh.nbrface) * kFaceBytes;
    s_.nbrface -= mesh.nbrface;
    mesh.nbrface = 0;
    mesh.face = static_cast<Face*>(std::calloc(count ? count : 1, sizeof(Face)));
    if (!mesh.face) sceneReaderError("ERROR : Not enough memory for the faces !\n");
    mesh.nbrface = count;
    s_.nbrface += count;
    s_.memUsed += static_cast<uint32_t>(count) * kFaceBytes;
    for (int i = 0; i < count; ++i) {
      Face& face = mesh.face[i];
      face.a = readWord();
      face.b = readWord();
      face.c = readWord();
      face.flags = readWord();
      // Indices are checked against the vertices read so far. checkFaceVertices repeats the check
      // once the file is done.
      if (face.a >= mesh.nbrvertex || face.b >= mesh.nbrvertex || face.c >= mesh.nbrvertex) {
        sceneReaderError("ERROR : Face vertex index out of range !\n");
      }
      face.materialIndex = 0;
      face.meshIndex = currentMesh_;
      face.sortItem.kind = kSortFace;
    }
    walkChildren(end);
  }

  // Groups of faces by material name until the chunk's end. A name that names no material
  // leaves its faces as they are; a face index beyond the mesh's faces is passed over.
  void readMaterialGroups(size_t end) {
    // Materials are matched by exact name, so only materials read before the mesh can be found.
    // Each group is a name, a count and that many face indices, repeated until the chunk ends.
    Mesh& mesh = currentMesh("material group");
    while (pos_ < end) {
      char name[kMaxStringBytes];
      readString(name);
      const uint16_t count = readWord();
      needRecords(count, 2, end, "material group");
      int32_t material = -1;
      for (int32_t m = 0; m < s_.nbrmaterial; ++m) {
        if (std::strcmp(s_.material[m].name, name) == 0) {
          material = m;
          break;
        }
      }
      for (int i = 0; i < count; ++i) {
        const uint16_t faceIndex = readWord();
        if (material >= 0 && faceIndex < mesh.nbrface) mesh.face[faceIndex].materialIndex = material;
      }
    }
  }

  // Mapping coordinates in texels; only as many as the mesh has vertices are kept.
  void readMapping(size_t end) {
    // Each vertex is eight bytes: u and v as floats. u = 0.5 and v = 0.25 become 127.5 and 191.25.
    // v is flipped, negatives are set to 0, and values above 255 are kept.
    Mesh& mesh = currentMesh("mapping list");
    const uint16_t count = readWord();
    needRecords(count, 8, end, "mapping list");
    for (int i = 0; i < count; ++i) {
      const float u = readFloat();
      const float v = readFloat();
      if (i >= mesh.nbrvertex) continue;
      Vertex& vertex = mesh.vertex[i];
      vertex.u = 255.0f * u;
      vertex.v = 255.0f - 255.0f * v;
      if (vertex.u < 0.0f) vertex.u = 0.0f;
      if (vertex.v < 0.0f) vertex.v = 0.0f;
    }
  }

  // Four rows of three floats are read as stored, without the axis swap of readPoint. The fourth
  // column is set to zero.
  void readLocalAxes() {
    Mesh& mesh = currentMesh("local axes");
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) mesh.matrix[row][column] = readFloat();
      mesh.matrix[row][3] = 0.0f;
    }
  }

  // A colour sub-chunk follows the position and is read in place. Its header is checked, its three
  // floats are scaled to 0 to 255, and reading resumes at its end, where range and spotlight
  // chunks follow.
  void readLight(size_t end) {
    const int32_t objectIndex = lastObject("light");
    s_.object[objectIndex].type = kObjectOmniLight;
    OmniLight& light = appendElement(s_.omniLight, s_.nbromni);
    light.object = objectIndex;
    readPoint(light.pos);
    // The colour sub-chunk, whatever its id.
    const size_t start = pos_;
    need(kChunkHeaderBytes);
    readWord();
    const size_t colorEnd = checkedChunkEnd(start, readDword());
    const float r = readFloat();
    const float g = readFloat();
    const float b = readFloat();
    OmniLight& same = s_.omniLight[s_.nbromni - 1];
    same.color[0] = 255.0f * r;
    same.color[1] = 255.0f * g;
    same.color[2] = 255.0f * b;
    pos_ = colorEnd;
    walkChildren(end);
  }

  OmniLight* lastLight() { return s_.nbromni > 0 ? &s_.omniLight[s_.nbromni - 1] : nullptr; }

  // Keeps radius1 the larger of the two: with radius2 already 50, a range of 20 leaves radius1 at
  // 50 and radius2 at 20. A range read when there is no light is dropped.
  void readLightRange1() {
    const float range = readFloat();
    OmniLight* light = lastLight();
    if (!light) return;
    light->radius1 = range;
    if (light->radius1 < light->radius2) {
      light->radius1 = light->radius2;
      light->radius2 = range;
    }
  }

  void readLightRange2() {
    const float range = readFloat();
    if (OmniLight* light = lastLight()) light->radius2 = range;
  }

  void readCamera() {
    const int32_t objectIndex = lastObject("camera");
    s_.object[objectIndex].type = kObjectCamera;
    // targets is a copy of the camera count taken before the camera is appended. cameraTarget thus
    // grows in step with camera, while nbrcamera alone counts both.
    int32_t targets = s_.nbrcamera;
    Camera& camera = appendElement(s_.camera, s_.nbrcamera);
    camera.object = objectIndex;
    CameraTarget& target = appendElement(s_.cameraTarget, targets);
    // lastObject returned the last object, so the target object appended just below gets index
    // objectIndex + 1.
    target.object = objectIndex + 1;
    // The camera's target is a scene object of its own, right after the camera's.
    SceneObject& targetObject = appendElement(s_.object, s_.nbrobj);
    copyTruncated(targetObject.name, sizeof targetObject.name, "Target");
    targetObject.type = kObjectCameraTarget;
    // The camera is fetched again by index after the other appends. Bank and lens follow the two
    // points.
    Camera& cam = s_.camera[s_.nbrcamera - 1];
    readPoint(cam.pos);
    readPoint(cam.target);
    std::memcpy(s_.cameraTarget[s_.nbrcamera - 1].pos, cam.target, sizeof cam.target);
    cam.bank = readFloat();
    cam.lens = readFloat();
  }

  Material* lastMaterial() { return s_.nbrmaterial > 0 ? &s_.material[s_.nbrmaterial - 1] : nullptr; }

  // A material begins with its name. Render type and map name chunks that follow go to it.
  void readMaterialName() {
    appendElement(s_.material, s_.nbrmaterial);
    char name[kMaxStringBytes];
    readString(name);
    copyTruncated(s_.material[s_.nbrmaterial - 1].name, kObjectNameSize, name);
  }

  void readMaterialRender() {
    const uint16_t value = readWord();
    if (Material* material = lastMaterial()) material->renderType = value;
  }

  void readMapName() {
    char name[kMaxStringBytes];
    readString(name);
    if (Material* material = lastMaterial()) copyTruncated(material->mapName, kObjectNameSize, name);
  }

  // ---- keyframer ----
  void readKeyframerHeader(size_t end) {
    traceOut("Entering : read3DS_getKeyframerHeader\n");
    const uint16_t revision = readWord();
    char name[kMaxStringBytes];
    readString(name);
    // This is the frame count before the frame-rate factor; expandTracks multiplies it later.
    s_.nbrframe = static_cast<int32_t>(readDword());
    traceOut("   revision:%x\n", revision);
    traceOut("   filename:%s\n", name);
    traceOut("   nbrframe:%d\n", s_.nbrframe);
    // The header has no children: this reads the chunk after it, which the enclosing walk
    // then reads a second time.
    walkChildren(end);
  }

  // Picks the first object with the node's name and keeps it in currentNode_ for the node's track
  // chunks. The three words are stored on that object.
  void readNodeHeader() {
    char name[kMaxStringBytes];
    readString(name);
    const uint16_t flags1 = readWord();
    const uint16_t flags2 = readWord();
    const uint16_t parent = readWord();
    currentNode_ = -1;
    for (int32_t i = 0; i < s_.nbrobj; ++i) {
      if (std::strcmp(s_.object[i].name, name) == 0) {
        currentNode_ = i;
        break;
      }
    }
    if (currentNode_ < 0) return;  // a node naming no object: its tracks are passed over
    SceneObject& object = s_.object[currentNode_];
    object.nodeNamed = 1;
    object.nodeFlags1 = flags1;
    object.nodeFlags2 = flags2;
    object.nodeParent = parent;
  }

  // The pivot goes to the mesh read last, whatever the node. Without a mesh it is read and
  // dropped.
  void readPivot() {
    float pivot[3];
    for (float& value : pivot) value = readFloat();
    if (currentMesh_ >= 0) std::memcpy(s_.mesh[currentMesh_].pivot, pivot, sizeof pivot);
  }

  // Track header; returns the key count, checked against the bytes the chunk can hold.
  uint32_t readTrackHeader(size_t end, size_t minKeyBytes) {
    // Reads a flags word and two unused dwords, then the key count. Each key needs at least its
    // 6-byte header plus the payload, so a count the chunk cannot hold is refused before anything
    // is allocated. Larger keys are still checked byte by byte as they are read.
    readWord();
    readDword();
    readDword();
    const uint32_t count = readDword();
    needRecords(count, minKeyBytes, end, "key list");
    return count;
  }

  void readKeyHeader(KeyHeader& header) {
    header.keyFrame = static_cast<int32_t>(readDword());
    header.flags = readWord();
    float* values[] = {&header.tension, &header.continuity, &header.bias, &header.easeTo, &header.easeFrom};
    // Bits 0 to 4 of the flags say which of tension, continuity, bias, ease to and ease from
    // follow. Flags 5 (bits 0 and 2) read tension and bias and leave the rest at 0.
    for (int bit = 0; bit < 5; ++bit) *values[bit] = (header.flags & (1u << bit)) ? readFloat() : 0.0f;
  }

  template <typename Key>
  static Key* allocateKeys(uint32_t count) {
    // One spare key is allocated, so a count of 0 still gives an array.
    Key* keys = static_cast<Key*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(Key)));
    if (!keys) sceneReaderError("ERROR : Not enough memory for a keyframer track !\n");
    return keys;
  }

  static constexpr size_t kKeyHeaderMinBytes = 6;

  void readPositionTrack(size_t end) {
    const uint32_t count = readTrackHeader(end, kKeyHeaderMinBytes + 12);
    // For a node naming no object, the keys are only counted, and the walk skips them.
    if (currentNode_ < 0) return;
    int32_t owner = currentNode_;
    SceneObject& node = s_.object[owner];
    // targetAssigned sends the camera's later position tracks to the camera object itself.
    if (node.type == kObjectCamera && node.targetAssigned == 0 && owner + 1 < s_.nbrobj) {
      // A camera's first position track animates its target.
      node.targetAssigned = 1;
      owner += 1;
    }
    SceneObject& object = s_.object[owner];
    // A repeated track replaces the earlier keys, and the count is zeroed while the new array is
    // made.
    std::free(object.posKey);
    object.nbr_track_key = 0;
    object.posKey = allocateKeys<PosKey>(count);
    object.nbr_track_key = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
      PosKey& key = object.posKey[i];
      readKeyHeader(key.header);
      float point[3];
      readPoint(point);
      key.x = point[0];
      key.y = point[1];
      key.z = point[2];
    }
  }

  void readRotationTrack(size_t end) {
    // After its header, each key is sixteen bytes: the angle and three floats of the axis, stored
    // as (x, z, −y).
    const uint32_t count = readTrackHeader(end, kKeyHeaderMinBytes + 16);
    if (currentNode_ < 0) return;
    SceneObject& object = s_.object[currentNode_];
    std::free(object.rotKey);
    object.nbr_rot_key = 0;
    object.rotKey = allocateKeys<RotKey>(count);
    object.nbr_rot_key = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
      RotKey& key = object.rotKey[i];
      readKeyHeader(key.header);
      key.angle = readFloat();
      const float x = readFloat();
      const float y = readFloat();
      const float z = readFloat();
      key.axisX = x;
      key.axisY = z;
      key.axisZ = -y;
    }
  }

  enum class ScalarTrack { Fov, Roll };

  // Field-of-view and roll tracks go to the last camera of the scene, whatever the node.
  void readScalarTrack(size_t end, ScalarTrack which) {
    const bool fov = which == ScalarTrack::Fov;
    traceOut(fov ? "Entering :  read3DS_getTrackFov\n" : "Entering :  read3DS_getTrackRoll\n");
    const uint32_t count = readTrackHeader(end, kKeyHeaderMinBytes + 4);
    // The keys of a track with no camera are only counted, and the walk skips them.
    if (s_.nbrcamera == 0) return;  // no camera to give it to
    const int32_t cameraIndex = s_.nbrcamera - 1;
    Camera& camera = s_.camera[cameraIndex];
    traceOut("camera : %d\n", cameraIndex);
    traceOut(fov ? "nbr fov key:%d\n" : "nbr roll key:%d\n", static_cast<int>(count));
    ScalarKey*& keys = fov ? camera.fovKey : camera.rollKey;
    int32_t& keyCount = fov ? camera.nbrFovKey : camera.nbrRollKey;
    std::free(keys);
    keyCount = 0;
    keys = allocateKeys<ScalarKey>(count);
    keyCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
      readKeyHeader(keys[i].header);
      keys[i].value = readFloat();
      traceOut(fov ? "fov : %f\n" : "roll : %f\n", static_cast<double>(keys[i].value));
    }
  }

  const std::string& data_;
  Scene& s_;
  // pos_ is the read position. currentMesh_ and currentNode_ are −1 until a mesh or a matched node
  // is read, and depth_ counts the open chunks.
  size_t pos_ = 0;
  int32_t currentMesh_ = -1;
  int32_t currentNode_ = -1;
  int depth_ = 0;
};

// A vertex list may come again after the face list and replace the vertices the faces
// were checked against: every face is checked once more against the mesh as it is now.
void checkFaceVertices(const Scene& s) {
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    const Mesh& mesh = s.mesh[m];
    for (int32_t f = 0; f < mesh.nbrface; ++f) {
      const Face& face = mesh.face[f];
      if (face.a >= mesh.nbrvertex || face.b >= mesh.nbrvertex || face.c >= mesh.nbrvertex) {
        sceneReaderError("ERROR : Face vertex index out of range !\n");
      }
    }
  }
}

// Post-processing step 1: the first rotation key of every mesh means no rotation.
void clearFirstMeshRotations(Scene& s) {
  // Runs before the expansion. A rotation value is angle times axis, so the curve starts from zero
  // rotation.
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    SceneObject& object = s.object[s.mesh[m].object];
    if (object.nbr_rot_key > 0) object.rotKey[0].angle = 0.0f;
  }
}

// Post-processing step 3: mesh vertices relative to the object's first position key, and
// absolute per-frame mesh positions.
void makeMeshesRelative(Scene& s) {
  // Runs after expandTracks. Vertices move by minus the first key, and the per-frame offsets of
  // mesh objects get it back. With a first key of (10, 0, 0), the vertex (12, 0, 0) becomes (2, 0,
  // 0). At a frame 5 along x, the offset becomes 15, and objectTransform puts the vertex at 17
  // again, rotation aside. Objects of other types keep their offsets.
  const int32_t frames = s.nbrframe > 0 ? s.nbrframe : 0;
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    const SceneObject& object = s.object[mesh.object];
    if (object.nbr_track_key <= 0) continue;
    const PosKey& first = object.posKey[0];
    for (int32_t v = 0; v < mesh.nbrvertex; ++v) {
      mesh.vertex[v].pos[0] -= first.x;
      mesh.vertex[v].pos[1] -= first.y;
      mesh.vertex[v].pos[2] -= first.z;
    }
  }
  for (int32_t f = 0; f < frames; ++f) {
    for (int32_t o = 0; o < s.nbrobj; ++o) {
      SceneObject& object = s.object[o];
      if (object.type != kObjectMesh || object.nbr_track_key <= 0) continue;
      float* position = object.framePos + 3 * static_cast<size_t>(f);
      position[0] += object.posKey[0].x;
      position[1] += object.posKey[0].y;
      position[2] += object.posKey[0].z;
    }
  }
}

// Post-processing step 4: unit face normals, vertex normals 128 times the mean of the
// normals of the faces that use the vertex (zero for a vertex no face uses, and for a
// face without area).
void computeNormals(Scene& s) {
  // A face normal is the cross product of the two edges from a, divided by its length.
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    for (int32_t f = 0; f < mesh.nbrface; ++f) {
      Face& face = mesh.face[f];
      const float* a = mesh.vertex[face.a].pos;
      const float* b = mesh.vertex[face.b].pos;
      const float* c = mesh.vertex[face.c].pos;
      const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; ++k) face.normal[k] = length > 0.0f ? n[k] / length : 0.0f;
    }
    // Four floats per vertex hold the summed normals and a count. The spare float keeps the size
    // above zero.
    float* sums = static_cast<float*>(std::calloc(static_cast<size_t>(mesh.nbrvertex) * 4 + 1, sizeof(float)));
    if (!sums) sceneReaderError("ERROR : Not enough memory for the vertex normals !\n");
    for (int32_t f = 0; f < mesh.nbrface; ++f) {
      const Face& face = mesh.face[f];
      const int32_t corners[3] = {face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        // A face that uses a vertex twice counts once for it.
        if ((k >= 1 && corners[k] == corners[0]) || (k == 2 && corners[2] == corners[1])) continue;
        float* sum = sums + 4 * static_cast<size_t>(corners[k]);
        sum[0] += face.normal[0];
        sum[1] += face.normal[1];
        sum[2] += face.normal[2];
        sum[3] += 1.0f;
      }
    }
    for (int32_t v = 0; v < mesh.nbrvertex; ++v) {
      const float* sum = sums + 4 * static_cast<size_t>(v);
      // The mean of unit normals is not normalised again. Faces with normals (1, 0, 0) and (0, 1,
      // 0) give (64, 64, 0), about 90.5 long.
      for (int k = 0; k < 3; ++k) mesh.vertex[v].normal[k] = sum[3] > 0.0f ? sum[k] / sum[3] * 128.0f : 0.0f;
    }
    std::free(sums);
  }
}

// Counts and pointers are set to zero without freeing, so each array is grown from null by
// appendElement.
void forgetSceneArrays(Scene& s) {
  s.nbrobj = s.nbrface = s.nbrcamera = s.nbrmesh = s.nbrmaterial = s.nbromni = s.nbrframe = 0;
  s.nbrsort = 0;
  s.kfStart = s.kfEnd = 0;
  s.bsortBuffer1 = s.bsortBuffer2 = nullptr;
  s.object = nullptr;
  s.mesh = nullptr;
  s.omniLight = nullptr;
  s.camera = nullptr;
  s.cameraTarget = nullptr;
  s.material = nullptr;
  s.rawtext = nullptr;
  s.rawTextDataStart = nullptr;
  s.rawTextData8Start = nullptr;
  s.firstLensSlot = s.nbrLensPicture = 0;
  s.trackLoaded = 0;
  s.precaBuffer = nullptr;
}

}  // namespace

void read3dsFile(const char* fileName, Scene& scene, int frameRateFactor,
                 void (*checkBeforeExpansion)(const Scene&)) {
  traceOut("\n\n");
  traceOut(".- Starting 3D Studio File Reader -.\n\n");
  std::string data;
  const bool opened = readDosFile(fileName, data);
  traceOut("Opening filename : %s ", fileName);
  // A file that cannot be read stops the reader before the scene is touched.
  if (!opened) sceneReaderError("Unable to open 3DS file");
  traceOut(" ... Succes\n");
  forgetSceneArrays(scene);
  try {
    Reader3ds reader(data, scene);
    reader.readMain();
    checkFaceVertices(scene);
    // Faces that no material group names use material 0, which must exist.
    if (scene.nbrmaterial == 0 && scene.nbrface > 0) appendElement(scene.material, scene.nbrmaterial);
    clearFirstMeshRotations(scene);
    // The check sees the counts and keys as read, before the frame count is multiplied.
    if (checkBeforeExpansion) checkBeforeExpansion(scene);
    // Order matters: makeMeshesRelative needs framePos, and computeNormals reads the moved
    // vertices.
    expandTracks(scene, frameRateFactor);
    makeMeshesRelative(scene);
    computeNormals(scene);
    for (int32_t i = 0; i < scene.nbromni; ++i) scene.omniLight[i].sortItem.kind = kSortOmniLight;
  } catch (...) {
    // Any failure frees whatever the scene holds and passes the exception on.
    freeSceneArrays(scene);
    throw;
  }
}

}  // namespace vrk
