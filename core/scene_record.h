// The scene record types: a 3D Studio scene made ready for playback, with everything it
// owns. Shared by the loaders, the rasterizer and the tick; the engine fills them.
// Positions are in engine axes (file x, -z, y): y grows downward, z is depth.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrk {

enum ObjectType : int32_t {
  kObjectPlain = 0,
  kObjectMesh = 1,
  kObjectCamera = 2,
  kObjectCameraTarget = 3,
  kObjectOmniLight = 4,
};

enum SortKind : int32_t {
  kSortFace = 0,
  kSortOmniLight = 1,
};

// Embedded in every face and omni light. The owner is the record that contains it
// (faceOfSortItem / omniOfSortItem), so the item needs no pointer of its own and a
// Face stays sixteen 32-bit words.
struct SortItem {
  int32_t kind;    // kSortFace or kSortOmniLight
  int32_t spare;   // not used
};

// One draw-list entry.
struct SortEntry {
  uint32_t key;     // depth key, sorted increasing
  SortItem* item;   // the face or omni light to draw
};

// Header shared by every key record.
struct KeyHeader {
  int32_t keyFrame;   // key frame number
  uint16_t flags;     // which of the five spline values the file gave
  float tension;      // 0.0 where the file gave none
  float continuity;
  float bias;
  float easeTo;
  float easeFrom;
};

struct PosKey {
  KeyHeader header;
  float x, y, z;  // engine axes
};

struct RotKey {
  KeyHeader header;
  float angle;            // radians
  float axisX, axisY, axisZ;
};

struct ScalarKey {
  KeyHeader header;
  float value;  // degrees (field of view or roll)
};

constexpr size_t kObjectNameSize = 80;
constexpr size_t kMeshNameSize = 50;

struct SceneObject {
  uint8_t targetAssigned;          // camera: its first position track went to its target
  char name[kObjectNameSize];      // "NO_NAME" until the name is read
  int32_t type;                    // ObjectType
  uint8_t nodeNamed;               // a keyframer node header named the object
  uint16_t nodeFlags1, nodeFlags2; // node header flag words (kept, not read)
  uint16_t nodeParent;             // node header parent index (kept, not read)
  int32_t nbr_track_key;           // position keys
  int32_t nbr_rot_key;             // rotation keys
  PosKey* posKey;                  // nbr_track_key + 1 elements
  RotKey* rotKey;                  // nbr_rot_key + 1 elements
  float* framePos;                 // nbrframe x 3: position per frame
  float* frameRot;                 // nbrframe x 3: rotation angles per frame, radians
};

// 23 floats: the mesh vertex and the rasterizer's screen vertex.
struct Vertex {
  float pos[3];         // object space (file position minus first position key)
  float view[3];        // world, then camera space, this frame
  float normal[3];      // mean of the adjacent face normals, times 128
  float viewNormal[3];  // camera-space normal plus 128 (environment-map texels)
  float u, v;           // texels, 0 to 255
  float sx, sy;         // screen position, pixels
  float intensity[4];   // 128.0 after loading; [3] is the fog level of fogged types
  float spare[3];       // rasterizer copies: u/z, v/z, 1/z
};
static_assert(sizeof(Vertex) == 23 * 4, "Vertex is 23 floats");

// Sixteen 32-bit words.
struct Face {
  float orientation;     // positive when the face turns its front to the camera
  int32_t a, b, c;       // vertex indices in the mesh, winding order
  int32_t flags;         // face flag word of the file (kept)
  float normal[3];       // unit face normal, object space
  float viewNormal[3];   // this frame's face normal, world space
  int32_t materialIndex; // index into material; 0 when no group names the face
  int32_t meshIndex;     // mesh that owns the face
  int32_t spare;         // not used
  SortItem sortItem;     // kind kSortFace
};
static_assert(sizeof(Face) == 16 * 4, "Face is sixteen 32-bit words");

struct Mesh {
  int32_t object;             // index of the mesh's SceneObject
  int32_t nbrvertex;
  int32_t nbrface;
  char name[kMeshNameSize];   // copy of the object's name
  Vertex* vertex;             // nbrvertex elements
  Face* face;                 // nbrface elements
  float matrix[4][4];         // local axes of the file, row by row (kept)
  float pivot[3];             // keyframer pivot, file axes (kept)
};

struct Material {
  char name[kObjectNameSize];
  char mapName[kObjectNameSize];  // texture map name of the file (kept)
  int32_t renderType;             // render type (file chunk 0xA100 until the texture script)
  int32_t texture;                // first texture slot
  int32_t texture2;               // second texture slot
  int32_t flatColor;              // RGB555 in the low 16 bits (render type 1)
};

struct Camera {
  int32_t object;       // index of the camera's SceneObject
  int32_t nbrRollKey;   // 0 until a roll track is read
  int32_t nbrFovKey;    // 0 until a field-of-view track is read
  float pos[3];         // position from the file
  float target[3];      // target point from the file
  float bank, lens;     // from the file (not used)
  ScalarKey* rollKey;   // nbrRollKey + 1 elements
  ScalarKey* fovKey;    // nbrFovKey + 1 elements
  float* frameRoll;     // nbrframe: roll per frame, degrees (0 without a track)
  float* frameFov;      // nbrframe: field of view per frame, degrees (45 without a track)
};

struct CameraTarget {
  int32_t object;  // index of the target's SceneObject ("Target")
  float pos[3];    // the camera's target point
};

struct OmniLight {
  int32_t object;        // index of the light's SceneObject
  int32_t lensMap;       // texture slot of the flare picture drawn now
  float color[3];        // file colour times 255 (not used)
  float pos[3];          // position from the file
  float view[3];         // camera-space position this frame
  float sx, sy;          // screen position this frame
  float radius1, radius2;
  SortItem sortItem;     // kind kSortOmniLight
  int32_t active;        // 1 when the flare is drawn
  float scaleX, scaleY;
  int32_t nbrLensFrame;  // length of frame
  int32_t* frame;        // texture slots the flare cycles through
  int32_t frameIndex;    // position in frame
  int32_t speed;         // ticks between two steps of the cycle
};

enum TextureKind : int32_t {
  kTexture16 = 0,  // pixels16
  kTexture8 = 1,   // pixels8 and fogTable
};

// One texture slot; every picture is 256 x 256.
struct Texture {
  int32_t width, height;  // 256, 256
  int32_t kind;           // TextureKind
  uint8_t* palette;       // 768 bytes while loading; freed afterwards
  int32_t spare;
  uint16_t* pixels16;     // RGB555 texels, 128 KB aligned inside rawTextDataStart
  uint8_t* pixels8;       // palette indices, 64 KB aligned inside rawTextData8Start
  uint16_t* fogTable;     // 65536 RGB555: index x 256 + fog level; owned by the slot
};

struct Scene {
  int32_t nbrobj;
  int32_t nbrface;
  int32_t nbrcamera;
  int32_t nbrmesh;
  int32_t nbrmaterial;   // materials while reading the file; texture slots afterwards
  int32_t nbrsort;       // entries of bsortBuffer1 this frame
  int32_t nbrframe;      // frames: file frame count times the frame-rate factor
  int32_t kfStart, kfEnd;
  int32_t nbromni;
  SortEntry* bsortBuffer1;  // nbrface + nbromni: the draw list
  SortEntry* bsortBuffer2;  // scratch of the radix sort
  int32_t radixCount[256];
  SceneObject* object;
  Mesh* mesh;
  OmniLight* omniLight;
  Camera* camera;
  CameraTarget* cameraTarget;
  Material* material;
  Texture* rawtext;
  uint8_t* rawTextDataStart;   // 16-bit texel block
  uint8_t* rawTextData8Start;  // 8-bit texel block
  int32_t firstLensSlot;       // texture slot of the first lens-flare picture
  int32_t nbrLensPicture;      // lens-flare pictures, in the slots after the first one
  int32_t trackLoaded;         // 1 when a precalculated track is loaded
  int32_t** precaBuffer;       // nbrobj rows of nbrframe visibility flags
  uint32_t memUsed;            // bytes of the large allocations
};

inline Face* faceOfSortItem(SortItem* item) {
  return reinterpret_cast<Face*>(reinterpret_cast<char*>(item) - offsetof(Face, sortItem));
}
inline OmniLight* omniOfSortItem(SortItem* item) {
  return reinterpret_cast<OmniLight*>(reinterpret_cast<char*>(item) - offsetof(OmniLight, sortItem));
}

extern Scene* currentScene;       // the scene being loaded or drawn
extern uint32_t allocatedMemory;  // sum of memUsed of the loaded scenes

// Sizes counted in memUsed: the records as the engine lays them out on its 32-bit target.
constexpr uint32_t kVertexBytes = 92;
constexpr uint32_t kFaceBytes = 64;
constexpr uint32_t kTextureSlotBytes = 32;
constexpr uint32_t kPointerBytes = 4;

// Restores the start values of currentScene and allocatedMemory.
void resetSceneState();

}  // namespace vrk
