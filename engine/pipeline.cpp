// The per-frame pipeline: object and camera transforms, projection, culling, depth sort.
// Single precision throughout, in the order of the formulas.
#include "engine/pipeline.h"

#include <cmath>
#include <cstring>

#include "core/constants.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/vmath.h"
#include "engine/in_between.h"
#include "raster/rasterize.h"
#include "video/framebuffer.h"

namespace vrk {

namespace {

constexpr float kNormalOffset = 128.0f;  // camera-space normals of length 128 map into 0 to 256
// Camera-space depth below which a vertex counts as too near. Faces with all three vertices that
// near are dropped.
constexpr float kNearDepth = 1.0f;

// The frame of the per-frame arrays to read: currentFrame, which must lie in the scene.
size_t frameSlot(const Scene& s) {
  // A scene of zero frames still has frame 0, matching the one frame the track expansion stores
  // for it.
  const int32_t frames = s.nbrframe > 0 ? s.nbrframe : 1;
  if (currentFrame < 0 || currentFrame >= frames) {
    fatalErrorf("currentFrame %d hors de la scene (%d frames)\n", currentFrame, s.nbrframe);
  }
  return static_cast<size_t>(currentFrame);
}

// With trackLoaded at 1, a zero in precaBuffer for the mesh's object at this frame leaves the mesh
// out of every pass this frame. Otherwise every mesh takes part.
bool meshSelected(const Scene& s, const Mesh& mesh, size_t frame) {
  return s.trackLoaded != 1 || s.precaBuffer[mesh.object][frame] != 0;
}

// The input is copied to locals first, so out may be v itself, as cameraTransform does for
// normals.
void multiply(const float m[3][3], const float* v, float* out) {
  const float x = v[0], y = v[1], z = v[2];
  out[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z;
  out[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z;
  out[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

// cameraIndex also indexes cameraTarget. The reader appends one target for each camera, so the two
// arrays have the same length.
Camera& currentCamera(Scene& s) {
  if (cameraIndex < 0 || cameraIndex >= s.nbrcamera) {
    fatalErrorf("cameraIndex %d hors de la scene (%d cameras)\n", cameraIndex, s.nbrcamera);
  }
  return s.camera[cameraIndex];
}

// A face with a negative material index, or in a scene without materials, counts as render type 0.
int32_t renderTypeOf(const Scene& s, const Face& face) {
  if (face.materialIndex < 0 || !s.material) return 0;
  return s.material[face.materialIndex].renderType;
}

}  // namespace

// NaN is the only value not equal to itself. 2147483648.0f is exactly 2^31, so values from it
// upward saturate. 3.9 gives 3, −3.9 gives −3 and 3e9 gives INT32_MAX.
int32_t truncToIntSaturating(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

uint32_t faceSortKey(float za, float zb, float zc) {
  const int32_t ab = truncToIntSaturating(static_cast<float>(truncToIntSaturating(za)) + zb);
  const int32_t abc = truncToIntSaturating(static_cast<float>(ab) + zc);
  return static_cast<uint32_t>(abc / 3) + kDepthKeyOffset;
}

// The order argument is ignored. Each sine and cosine is computed once, and the nine entries are
// those of the z rotation times the y rotation times the x rotation.
void eulerToMatrix(float rx, float ry, float rz, int /*order*/, float m[3][3]) {
  const float ci = vmath::cos(rx), si = vmath::sin(rx);
  const float cj = vmath::cos(ry), sj = vmath::sin(ry);
  const float ch = vmath::cos(rz), sh = vmath::sin(rz);
  const float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
  m[0][0] = cj * ch;
  m[0][1] = sj * sc - cs;
  m[0][2] = sj * cc + ss;
  m[1][0] = cj * sh;
  m[1][1] = sj * ss + cc;
  m[1][2] = sj * cs - sc;
  m[2][0] = -sj;
  m[2][1] = cj * si;
  m[2][2] = cj * ci;
}

// Writes world-space vertex positions and rotated normals into view and viewNormal.
// cameraTransform then rewrites these in place, so this must run first each frame. Rotation and
// position are the in-between values at frameFraction.
void objectTransform() {
  Scene& s = *currentScene;
  const size_t f = frameSlot(s);
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    if (!meshSelected(s, mesh, f)) continue;
    const SceneObject& object = s.object[mesh.object];
    float r[3], t[3];
    objectRotationAt(s, object, f, frameFraction, r);
    objectPositionAt(s, object, f, frameFraction, t);
    float rotation[3][3];
    eulerToMatrix(r[0], r[1], r[2], 0, rotation);
    for (int32_t v = 0; v < mesh.nbrvertex; ++v) {
      Vertex& vertex = mesh.vertex[v];
      multiply(rotation, vertex.pos, vertex.view);
      vertex.view[0] = vertex.view[0] + t[0];
      vertex.view[1] = vertex.view[1] + t[1];
      vertex.view[2] = vertex.view[2] + t[2];
      multiply(rotation, vertex.normal, vertex.viewNormal);
    }
    for (int32_t i = 0; i < mesh.nbrface; ++i) multiply(rotation, mesh.face[i].normal, mesh.face[i].viewNormal);
  }
}

void cameraTransform() {
  Scene& s = *currentScene;
  const size_t f = frameSlot(s);
  const Camera& camera = currentCamera(s);
  const CameraTarget& target = s.cameraTarget[cameraIndex];
  float eyeOffset[3], targetOffset[3];
  // The per-frame positions of camera and target objects are offsets from their first position
  // key, so they are added to the positions read from the camera chunk.
  objectPositionAt(s, s.object[camera.object], f, frameFraction, eyeOffset);
  objectPositionAt(s, s.object[target.object], f, frameFraction, targetOffset);
  float eye[3], d[3];
  for (int k = 0; k < 3; ++k) {
    eye[k] = camera.pos[k] + eyeOffset[k];
    d[k] = (target.pos[k] + targetOffset[k]) - eye[k];
  }
  float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // When eye and target are at the same place, d is zero; setting dist to 1 keeps the division
  // finite, and asin gets 0.
  if (dist == 0.0f) dist = 1.0f;
  // Yaw is the heading about the vertical axis with +z ahead: a direction of (1, 0, 1) gives π/4.
  const float yaw = vmath::atan2(d[0], d[2]);
  const float pitch = vmath::asin(d[1] / dist);
  if (pitch == 1.0f) fatalError("asin\n");
  // Roll is kept in degrees and converted to radians here.
  const float roll = cameraRollAt(s, camera, f, frameFraction) * kPiF / 180.0f;

  // The third row works out to the unit direction from eye to target, so view[2] is the depth
  // along the line of sight. The first two rows carry the roll.
  const float a = -yaw;
  const float sa = vmath::sin(a), ca = vmath::cos(a);
  const float sp = vmath::sin(pitch), cp = vmath::cos(pitch);
  const float sr = vmath::sin(roll), cr = vmath::cos(roll);
  float v[3][3];
  v[0][0] = ca * cr + sa * sp * sr;
  v[0][1] = cp * sr;
  v[0][2] = sa * cr - ca * sp * sr;
  v[1][0] = sa * sp * cr - ca * sr;
  v[1][1] = cp * cr;
  v[1][2] = -ca * sp * cr - sa * sr;
  v[2][0] = -sa * cp;
  v[2][1] = sp;
  v[2][2] = ca * cp;

  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    if (!meshSelected(s, mesh, f)) continue;
    for (int32_t i = 0; i < mesh.nbrvertex; ++i) {
      Vertex& vertex = mesh.vertex[i];
      // Vertices are moved relative to the eye, then turned. Normals are turned in place and then
      // offset by 128 per component.
      const float relative[3] = {vertex.view[0] - eye[0], vertex.view[1] - eye[1], vertex.view[2] - eye[2]};
      multiply(v, relative, vertex.view);
      multiply(v, vertex.viewNormal, vertex.viewNormal);
      vertex.viewNormal[0] = vertex.viewNormal[0] + kNormalOffset;
      vertex.viewNormal[1] = vertex.viewNormal[1] + kNormalOffset;
      vertex.viewNormal[2] = vertex.viewNormal[2] + kNormalOffset;
    }
  }
  for (int32_t i = 0; i < s.nbromni; ++i) {
    OmniLight& light = s.omniLight[i];
    float offset[3];
    objectPositionAt(s, s.object[light.object], f, frameFraction, offset);
    // Lights get the same move and turn as vertices. Their position is the chunk position plus
    // their object's per-frame offset.
    const float relative[3] = {light.pos[0] + offset[0] - eye[0], light.pos[1] + offset[1] - eye[1],
                               light.pos[2] + offset[2] - eye[2]};
    multiply(v, relative, light.view);
  }
}

void projectScene() {
  Scene& s = *currentScene;
  const size_t f = frameSlot(s);
  // The field of view is in degrees. projectionScale uses the geometric mean of the view's width
  // and height: a 320 by 200 view at 45 degrees gives about 252.98 / 0.8284 ≈ 305.4.
  fieldOfView = cameraFovAt(s, currentCamera(s), f, frameFraction);
  projectionScale = std::sqrt((viewXMax - viewXMin) * (viewYMax - viewYMin)) /
                    (2.0f * vmath::tan(fieldOfView * kPiF / 180.0f * 0.5f));
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    if (!meshSelected(s, mesh, f)) continue;
    for (int32_t i = 0; i < mesh.nbrvertex; ++i) {
      Vertex& vertex = mesh.vertex[i];
      // A depth of zero is treated as 1 to avoid dividing by zero. Other depths, negative ones
      // included, are divided as they are.
      const float z = vertex.view[2] == 0.0f ? 1.0f : vertex.view[2];
      vertex.sx = centerX + vertex.view[0] / z * projectionScale;
      vertex.sy = centerY + vertex.view[1] / z * projectionScale;
    }
  }
  for (int32_t i = 0; i < s.nbromni; ++i) {
    OmniLight& light = s.omniLight[i];
    light.sx = centerX + light.view[0] / light.view[2] * projectionScale;
    light.sy = centerY + light.view[1] / light.view[2] * projectionScale;
  }
}

// Builds the draw list in bsortBuffer1 from active lights in front of the eye and from faces that
// survive culling. Its length is left in nbrsort.
void cullAndSort() {
  Scene& s = *currentScene;
  const size_t f = frameSlot(s);
  SortEntry* list = s.bsortBuffer1;
  int32_t count = 0;
  for (int32_t i = 0; i < s.nbromni; ++i) {
    OmniLight& light = s.omniLight[i];
    if (light.view[2] > 0.0f && light.active == 1) {
      // A light's key is its depth truncated plus the offset, on the same scale as a face's key.
      list[count++] = {static_cast<uint32_t>(truncToIntSaturating(light.view[2])) + kDepthKeyOffset, &light.sortItem};
    }
  }
  for (int32_t m = 0; m < s.nbrmesh; ++m) {
    Mesh& mesh = s.mesh[m];
    if (!meshSelected(s, mesh, f)) continue;
    for (int32_t i = 0; i < mesh.nbrface; ++i) {
      Face& face = mesh.face[i];
      const float* A = mesh.vertex[face.a].view;
      const float* B = mesh.vertex[face.b].view;
      const float* C = mesh.vertex[face.c].view;
      // A face is dropped only when all three vertices lie on the same wrong side: too near, past
      // fogDistance, or past one edge of the view.
      if (A[2] < kNearDepth && B[2] < kNearDepth && C[2] < kNearDepth) continue;
      if (A[2] > fogDistance && B[2] > fogDistance && C[2] > fogDistance) continue;
      const Vertex& va = mesh.vertex[face.a];
      const Vertex& vb = mesh.vertex[face.b];
      const Vertex& vc = mesh.vertex[face.c];
      if (va.sx < viewXMin && vb.sx < viewXMin && vc.sx < viewXMin) continue;
      if (va.sx > viewXMax && vb.sx > viewXMax && vc.sx > viewXMax) continue;
      if (va.sy < viewYMin && vb.sy < viewYMin && vc.sy < viewYMin) continue;
      if (va.sy > viewYMax && vb.sy > viewYMax && vc.sy > viewYMax) continue;
      // This is the triple product of the three camera-space vertices. Its sign tells which way
      // their winding turns as seen from the eye at the origin. The value is kept on the face, and
      // only faces with a positive value are listed; a value of exactly zero (edge-on) is neither
      // listed nor reversed.
      const float o = (A[1] * B[0] - A[0] * B[1]) * C[2] + (A[0] * B[2] - A[2] * B[0]) * C[1] +
                      (A[2] * B[1] - A[1] * B[2]) * C[0];
      face.orientation = o;
      if (o < 0.0f) {
        const int32_t type = renderTypeOf(s, face);
        if (type == 12 || type == 13) {
          // Two-sided face seen from behind: reversed from the next frame on.
          const int32_t a = face.a;
          face.a = face.c;
          face.c = a;
        }
        continue;
      }
      if (o > 0.0f) list[count++] = {faceSortKey(A[2], B[2], C[2]), &face.sortItem};
    }
  }
  s.nbrsort = count;
}

// Least-significant-digit radix sort, 8 bits per pass over four passes. It sorts ascending by key
// and is stable, so equal keys keep their list order. After the even number of passes, the sorted
// list is back in bsortBuffer1.
void radixSort() {
  Scene& s = *currentScene;
  SortEntry* from = s.bsortBuffer1;
  SortEntry* to = s.bsortBuffer2;
  const int32_t n = s.nbrsort;
  for (int shift = 0; shift < 32; shift += 8) {
    std::memset(s.radixCount, 0, sizeof s.radixCount);
    for (int32_t i = 0; i < n; ++i) ++s.radixCount[(from[i].key >> shift) & 0xFF];
    // Counts become start positions: counts 2, 0, 3 for the first buckets give starts 0, 2, 2.
    int32_t position = 0;
    for (int32_t& bucket : s.radixCount) {
      const int32_t size = bucket;
      bucket = position;
      position += size;
    }
    for (int32_t i = 0; i < n; ++i) to[s.radixCount[(from[i].key >> shift) & 0xFF]++] = from[i];
    SortEntry* swap = from;
    from = to;
    to = swap;
  }
}

void renderSceneFrame() {
  // drawingSkipped skips every step, transforms included. The order is fixed because each step
  // reads what the one before wrote.
  if (drawingSkipped) return;
  objectTransform();
  cameraTransform();
  projectScene();
  cullAndSort();
  radixSort();
  rasterizeScene();
}

}  // namespace vrk
