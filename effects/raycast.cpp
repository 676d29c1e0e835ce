// Ray-cast tunnel and sphere.
#include "effects/raycast.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/bytes.h"
#include "core/dosfile.h"
#include "core/errors.h"
#include "core/vmath.h"
#include "effects/fpu_math.h"
#include "video/framebuffer.h"

namespace vrk {

uint8_t* tunnelTextures = nullptr;
uint16_t* tunnelColorTable = nullptr;
float* tunnelCamera = nullptr;
float* tunnelLights = nullptr;
int tunnelRecordCount = 0;
int tunnelCameraCount = 0;
int tunnelLightCount = 0;
// The node grids are fixed arrays, not heap buffers, so resetRaycast zeroes them instead of
// dropping a pointer.
BlockNode tunnelGrid[kGridNodes];
uint8_t* sphereTexture = nullptr;
uint16_t* sphereColorTable = nullptr;
float* sphereCamera = nullptr;
int sphereRecordCount = 0;
BlockNode sphereGrid[kGridNodes];

// Only the pointers and counts are cleared; buffers the loaders malloc'd stay allocated, so a
// caller that wants them gone must free them first.
void resetRaycast() {
  tunnelTextures = nullptr;
  tunnelColorTable = nullptr;
  tunnelCamera = nullptr;
  tunnelLights = nullptr;
  tunnelRecordCount = tunnelCameraCount = tunnelLightCount = 0;
  sphereTexture = nullptr;
  sphereColorTable = nullptr;
  sphereCamera = nullptr;
  sphereRecordCount = 0;
  std::memset(tunnelGrid, 0, sizeof tunnelGrid);
  std::memset(sphereGrid, 0, sizeof sphereGrid);
}

namespace {

// Radius of both the tunnel cylinder and the sphere; the quadratic's constant term uses its
// square, 65025.
constexpr double kRadius = 255.0;
// 256 squared: a lamp adds only within 256 units, and at distance 0 it adds 65536 x 0.5 = 32768.
constexpr double kLightReach2 = 65536.0;       // squared distance within which a light adds
constexpr double kLightGain = 0.5;
constexpr double kFadePerUnit = 0.08;          // light lost per unit of depth along the axis
constexpr int kFullLight = 128;
// Cap on tunnel light in 8.8 form: 188 x 256 = 48128.
constexpr int32_t kTunnelLightLimit = 188 * 256;
// The camera's own light reaches only hits whose axis coordinate is less than 2048 below the
// eye's.
constexpr double kCameraLightDepth = 2048.0;
constexpr double kTunnelUScale = 64.0;         // 8.8 texels per axis unit: one texel per 4 units
constexpr double kSphereScale = 256.0;
constexpr double kTunnelVScale = 65536.0 / kPi;  // half a turn spans the 256 rows
// After 31 row steps the edge rays land exactly on the bottom corners, and after 41 column steps a
// ray lands on the right edge.
constexpr double kRowStep = 1.0 / 31.0;
constexpr double kColumnStep = 1.0 / 41.0;

// Deleter for unique_ptr; unique_ptr skips it for a null pointer, so a failed open never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct Vec {
  double x, z, a;  // world frame: file x, file z, minus file y (the tunnel axis)
};

inline Vec operator+(Vec p, Vec q) { return {p.x + q.x, p.z + q.z, p.a + q.a}; }
inline Vec operator-(Vec p, Vec q) { return {p.x - q.x, p.z - q.z, p.a - q.a}; }
inline Vec operator*(Vec p, double s) { return {p.x * s, p.z * s, p.a * s}; }
inline double dot(Vec p, Vec q) { return p.x * q.x + p.z * q.z + p.a * q.a; }
// Reads three floats as file x, y, z and flips y, so the file point (1, 2, 3) becomes x 1, z 3, a
// -2.
inline Vec worldPoint(const float* xyz) { return {xyz[0], xyz[2], -static_cast<double>(xyz[1])}; }

// Cut toward zero into 32 bits; values out of range (and NaN) give the integer
// indefinite 0x80000000, as the FPU's store does.
inline int32_t truncToInt(double value) {
  // Each bound lies one past its int32 end, so -2147483648.5 still passes and truncates to
  // INT32_MIN; written as a negated test, NaN fails both comparisons and lands here too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Light from the distance along the axis: (128 - |depth| x 0.08) x 256, never negative.
inline int64_t depthLight(double hitA, double eyeA) {
  // Example: a depth of 100 gives 100 x 0.08 = 8, level 120, light 30720; from a depth of 1600 on,
  // the level is 0 or below and the light is 0.
  const int64_t level = kFullLight - static_cast<int64_t>(truncToInt(std::fabs(hitA - eyeA) * kFadePerUnit));
  return level < 0 ? 0 : level * 256;
}

// Nearer root of |P + tD| = 255 in the plane across the axis (tunnel) or in space (sphere).
inline double nearRoot(double a, double b, double c) { return (-b - std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a); }

// Rays through the four screen corners, turned with the camera and normalised.
struct CornerRays {
  Vec topLeft, bottomLeft, topRight, bottomRight;
};

// The view direction from eye to target is normalised in float; the yaw from atan2, the pitch from
// asin and the roll from the seventh float become the three angles of the turn matrix.
CornerRays cornerRays(const float* camera) {
  const Vec eye = worldPoint(camera);
  const Vec target = worldPoint(camera + 3);
  float dX = static_cast<float>(target.x - eye.x);
  float dZ = static_cast<float>(target.z - eye.z);
  float dA = static_cast<float>(target.a - eye.a);
  const float length = std::sqrt(dX * dX + dZ * dZ + dA * dA);
  dX /= length;
  dZ /= length;
  dA /= length;

  // Each angle is offset by 180 degrees and reduced once if it exceeds 360.
  float a = 180.0f - radiansToDegrees(vmath::atan2(static_cast<double>(dX), static_cast<double>(dA)));
  float b = 180.0f + radiansToDegrees(vmath::asin(static_cast<double>(dZ)));
  float c = 180.0f + camera[6];
  if (a > 360.0f) a -= 360.0f;
  if (b > 360.0f) b -= 360.0f;
  if (c > 360.0f) c -= 360.0f;
  const float sa = scaledSinDegrees(1.0f, a), ca = scaledCosDegrees(1.0f, a);
  const float sb = scaledSinDegrees(1.0f, b), cb = scaledCosDegrees(1.0f, b);
  const float sc = scaledSinDegrees(1.0f, c), cc = scaledCosDegrees(1.0f, c);
  // Dotting row k with a screen-space vector gives its k-th turned component.
  const float m[3][3] = {
      {sc * sa * sb + cc * ca, cb * sc, sa * cc - ca * sb * sc},
      {sb * sa * cc - ca * sc, cc * cb, -cc * ca * sb - sa * sc},
      {-sa * cb, sb, ca * cb},
  };

  auto turn = [&m](double x, double y, double z) {
    const double q1 = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    const double q2 = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    const double q3 = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    // The third component is negated into a, matching the y flip of worldPoint.
    const Vec d = {q1, q2, -q3};
    return d * (1.0 / std::sqrt(dot(d, d)));
  };
  // Screen-corner directions: plus or minus 160 across and 120 down at depth 128, half of a
  // 320x240 view, with y -120 as the top row.
  return {turn(-160, -120, 128), turn(-160, 120, 128), turn(160, -120, 128), turn(160, 120, 128)};
}

// Walks the grid rows top to bottom and the nodes of a row left to right, stepping the
// ray by additions only; nodeOf(ray) gives the node value of each ray.
template <typename NodeOf>
void castGrid(const float* camera, BlockNode* grid, NodeOf nodeOf) {
  const CornerRays corners = cornerRays(camera);
  const Vec leftStep = (corners.bottomLeft - corners.topLeft) * kRowStep;
  const Vec rightStep = (corners.bottomRight - corners.topRight) * kRowStep;
  Vec left = corners.topLeft;
  Vec right = corners.topRight;
  for (int y = 0; y < kGridRows; ++y) {
    // Rays between the corners are interpolated and never renormalised, so inner rays are slightly
    // shorter than unit; nearRoot's t grows to match, and eye + ray x t lands on the same surface
    // point.
    const Vec step = (right - left) * kColumnStep;
    Vec ray = left;
    for (int x = 0; x < kGridColumns; ++x) {
      grid[gridIndex(x, y)] = nodeOf(ray);
      ray = ray + step;
    }
    left = left + leftStep;
    right = right + rightStep;
  }
}

// What one light at squared distance d2 adds (0 from 256 units on).
inline double lightTerm(double d2) { return d2 < kLightReach2 ? (kLightReach2 - d2) * kLightGain : 0.0; }

// Zero records is fatal. A negative index gives record 0, and one past the end gives the last,
// e.g. record 50 of 40 gives 39.
int clampRecord(int record, int count) {
  if (count <= 0) fatalError("no camera record loaded for the ray-cast effect\n");
  if (record < 0) return 0;
  return record < count ? record : count - 1;
}

[[noreturn]] void failShort(const char* what, std::string_view fileName) {
  // %.*s prints exactly the view's bytes, since a string_view need not end in a null character.
  fatalErrorf("%s file %.*s is shorter than it should be\n", what, static_cast<int>(fileName.size()),
              fileName.data());
}

FileHandle openOrFail(const char* what, std::string_view fileName) {
  FileHandle file(openDosFile(fileName, "rb"));
  if (!file) fatalErrorf("unable to open %s file %.*s\n", what, static_cast<int>(fileName.size()), fileName.data());
  return file;
}

// A path file: float record count, then count records of recordFloats floats.
void loadPath(float** result, int* count, std::string_view fileName, int recordFloats) {
  // The whole file is read at once: the count is the float at offset 0, and records follow from
  // offset 4, each recordFloats x 4 bytes.
  std::string bytes;
  if (!readDosFile(fileName, bytes)) {
    fatalErrorf("unable to open path file %.*s\n", static_cast<int>(fileName.size()), fileName.data());
  }
  if (bytes.size() < 4) failShort("path", fileName);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const float stored = readLeFloat(data);
  const size_t recordBytes = static_cast<size_t>(recordFloats) * 4;
  // Counts whole records only, so a trailing partial record is ignored; e.g. 4 + 70 bytes of
  // 7-float (28-byte) records gives 2.
  const size_t available = (bytes.size() - 4) / recordBytes;
  // Rejects NaN, counts at or below -1 and counts too big for int; a count between -1 and 0
  // truncates to 0 records.
  if (!(stored > -1.0f) || stored >= static_cast<float>(INT32_MAX)) {
    fatalErrorf("path file %.*s has no valid record count\n", static_cast<int>(fileName.size()), fileName.data());
  }
  const int records = static_cast<int>(stored);
  if (static_cast<size_t>(records) > available) failShort("path", fileName);
  const size_t floats = static_cast<size_t>(records) * recordFloats;
  // malloc(0) may return null, so an empty path asks for one byte, leaving a null result to mean
  // failure only.
  auto* buffer = static_cast<float*>(std::malloc(floats ? floats * sizeof(float) : 1));
  if (!buffer) fatalErrorf("malloc failure - path %.*s\n", static_cast<int>(fileName.size()), fileName.data());
  for (size_t i = 0; i < floats; ++i) buffer[i] = readLeFloat(data + 4 + i * 4);
  *result = buffer;
  *count = records;
}

}  // namespace

void loadColorTable(uint16_t* buffer, int count, std::string_view fileName) {
  FileHandle file(openDosFile(fileName, "rb"));
  if (!file) fatalError("unable to open clut file\n");
  // Reading word by word stops at the first missing word; buffer must hold count words.
  for (int i = 0; i < count; ++i) {
    uint8_t word[2];
    if (std::fread(word, 1, 2, file.get()) != 2) failShort("clut", fileName);
    buffer[i] = readLe16(word);
  }
}

void loadCameraPath(float** result, int* count, std::string_view fileName) {
  loadPath(result, count, fileName, kCameraRecordFloats);
}

void loadLightPath(float** result, int* count, std::string_view fileName) {
  loadPath(result, count, fileName, kLightRecordFloats);
}

void loadRawTexture(uint8_t** result, size_t size, std::string_view fileName) {
  FileHandle file = openOrFail("texture", fileName);
  // A zero size still asks for one byte so that null always means failure; on a short read the
  // buffer is freed before the fatal report.
  auto* buffer = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!buffer) fatalErrorf("malloc failure - texture %.*s\n", static_cast<int>(fileName.size()), fileName.data());
  if (std::fread(buffer, 1, size, file.get()) != size) {
    std::free(buffer);
    failShort("texture", fileName);
  }
  *result = buffer;
}

// The second load overwrites tunnelRecordCount, so each count is copied out right after its own
// load; renderTunnel then takes the smaller of the two.
void loadTunnelPaths(std::string_view cameraFileName, std::string_view lightFileName) {
  loadCameraPath(&tunnelCamera, &tunnelRecordCount, cameraFileName);
  tunnelCameraCount = tunnelRecordCount;
  loadLightPath(&tunnelLights, &tunnelRecordCount, lightFileName);
  tunnelLightCount = tunnelRecordCount;
}

void loadSpherePath(std::string_view cameraFileName) {
  loadCameraPath(&sphereCamera, &sphereRecordCount, cameraFileName);
}

void computeTunnelGrid(const float* camera, const float* lights, BlockNode* grid) {
  const Vec eye = worldPoint(camera);
  Vec lamps[4];
  for (int k = 0; k < 4; ++k) lamps[k] = worldPoint(lights + 3 * k);
  // The lamp nearest the camera lights the stretch of tunnel just ahead of it.
  double cameraLight = 0.0;
  // cameraLight is the strongest single lamp term at the eye, not a sum.
  for (const Vec& lamp : lamps) {
    const Vec d = eye - lamp;
    const double term = lightTerm(dot(d, d));
    if (term > cameraLight) cameraLight = term;
  }

  castGrid(camera, grid, [&](Vec ray) {
    // A cylinder along a: only x and z enter the quadratic, so the hit lies on x squared + z
    // squared = 255 squared at whatever a the ray reaches.
    const double a = ray.x * ray.x + ray.z * ray.z;
    const double b = 2.0 * (eye.x * ray.x + eye.z * ray.z);
    const double c = eye.x * eye.x + eye.z * eye.z - kRadius * kRadius;
    const Vec hit = eye + ray * nearRoot(a, b, c);

    BlockNode node;
    // Depth along the axis at 64 per unit in 8.8 form; e.g. a = -10 gives 640, texel 2.5.
    node.u = truncToInt(std::fabs(hit.a) * kTunnelUScale);
    // The absolute angle maps both halves of the circle onto the same rows; an angle of pi/2 gives
    // 32768, row 128.
    node.v = truncToInt(std::fabs(vmath::atan2(hit.z, hit.x)) * kTunnelVScale);
    double light = static_cast<double>(depthLight(hit.a, eye.a));
    for (const Vec& lamp : lamps) {
      const Vec d = hit - lamp;
      const double d2 = dot(d, d);
      // Each lamp within 256 units adds (65536 - d squared) / 2, e.g. 24576 at d = 128; the
      // running sum is truncated after every lamp.
      if (d2 < kLightReach2) light = truncToInt(light + (kLightReach2 - d2) * kLightGain);
    }
    if (eye.a - hit.a < kCameraLightDepth) light = truncToInt(light + cameraLight);
    // Light is capped at 48128 but never floored; depthLight already starts it at 0 or above.
    node.l = light > kTunnelLightLimit ? kTunnelLightLimit : static_cast<int32_t>(light);
    return node;
  });
}

// Sphere: a full 3D quadratic. u and v are the hit's absolute a and x times 256, so a radius of
// 255 spans 65280, just under 256 texels, and the light is depth light only.
void computeSphereGrid(const float* camera, BlockNode* grid) {
  const Vec eye = worldPoint(camera);
  castGrid(camera, grid, [&](Vec ray) {
    const double a = dot(ray, ray);
    const double b = 2.0 * dot(eye, ray);
    const double c = dot(eye, eye) - kRadius * kRadius;
    const Vec hit = eye + ray * nearRoot(a, b, c);
    BlockNode node;
    node.u = truncToInt(std::fabs(hit.a) * kSphereScale);
    node.v = truncToInt(std::fabs(hit.x) * kSphereScale);
    node.l = static_cast<int32_t>(depthLight(hit.a, eye.a));
    return node;
  });
}

// Nothing is computed while drawing is skipped. Bounding the index by the smaller count keeps
// camera and light records paired.
void renderTunnel(int record, int textureFrame) {
  if (drawingSkipped) return;
  const int count = tunnelCameraCount < tunnelLightCount ? tunnelCameraCount : tunnelLightCount;
  const int index = clampRecord(record, count);
  computeTunnelGrid(tunnelCamera + static_cast<size_t>(index) * kCameraRecordFloats,
                    tunnelLights + static_cast<size_t>(index) * kLightRecordFloats, tunnelGrid);
  // The mask picks one of the four 64 KiB textures and wraps negative frames too, e.g. -1 gives 3.
  const uint8_t* texture = tunnelTextures + static_cast<size_t>(textureFrame & (kTunnelTextureFrames - 1)) * kRawTextureBytes;
  drawBlockGrid(tunnelGrid, backBuffer, kMappedWidth, tunnelColorTable, texture);
}

void renderSphere(int record) {
  if (drawingSkipped) return;
  // The sphere has only a camera path, so its own count bounds the index.
  const int index = clampRecord(record, sphereRecordCount);
  computeSphereGrid(sphereCamera + static_cast<size_t>(index) * kCameraRecordFloats, sphereGrid);
  drawBlockGrid(sphereGrid, backBuffer, kMappedWidth, sphereColorTable, sphereTexture);
}

}  // namespace vrk
