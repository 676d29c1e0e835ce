// Fixtures of the scene engine tests: 3DS files built in code, texture scripts, fake
// picture readers and the reset of every engine value.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/settings.h"
#include "engine/read3ds.h"
#include "engine/scene.h"
#include "engine/texture_script.h"
#include "little_endian.h"
#include "program/show_state.h"
#include "raster/raster_state.h"
#include "test_util.h"
#include "video/framebuffer.h"

namespace vrk::test {

// ---- little-endian pieces of a 3DS file ----
inline std::string f32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return le32(bits);
}
inline std::string cstr(const std::string& s) { return s + std::string(1, '\0'); }
inline std::string chunk(uint16_t id, const std::string& body) {
  return le16(id) + le32(static_cast<uint32_t>(body.size() + 6)) + body;
}
inline std::string point(float x, float y, float z) { return f32(x) + f32(y) + f32(z); }

// A track chunk body: header with n keys, then each key (frame, no spline flags, values).
struct TrackKey {
  int32_t frame;
  std::vector<float> values;
};
inline std::string trackBody(const std::vector<TrackKey>& keys) {
  std::string body = le16(0) + le32(0) + le32(0) + le32(static_cast<uint32_t>(keys.size()));
  for (const TrackKey& key : keys) {
    body += le32(static_cast<uint32_t>(key.frame)) + le16(0);
    for (float v : key.values) body += f32(v);
  }
  return body;
}

// A triangle mesh chunk (0x4100): vertices (file axes), faces, optional mapping and groups.
inline std::string meshChunk(const std::vector<float>& xyz, const std::vector<uint16_t>& abc,
                             const std::string& faceChildren = {}) {
  std::string vertices = le16(static_cast<uint16_t>(xyz.size() / 3));
  for (float v : xyz) vertices += f32(v);
  std::string faces = le16(static_cast<uint16_t>(abc.size() / 3));
  for (size_t i = 0; i < abc.size(); i += 3) faces += le16(abc[i]) + le16(abc[i + 1]) + le16(abc[i + 2]) + le16(0);
  // A smoothing chunk closes the face list, as 3D Studio writes it.
  const std::string smoothing = chunk(0x4150, std::string(4 * (abc.size() / 3), '\0'));
  return chunk(0x4100, chunk(0x4110, vertices) + chunk(0x4120, faces + faceChildren + smoothing));
}

inline std::string namedObject(const std::string& name, const std::string& children) {
  return chunk(0x4000, cstr(name) + children);
}

inline std::string cameraChunk(float px, float py, float pz, float tx, float ty, float tz) {
  return chunk(0x4700, point(px, py, pz) + point(tx, ty, tz) + f32(0.0f) + f32(35.0f));
}

inline std::string keyframerHeader(int32_t frames) {
  return chunk(0xB00A, le16(5) + cstr("MAXSCENE") + le32(static_cast<uint32_t>(frames)));
}
inline std::string nodeHeader(const std::string& name) {
  return chunk(0xB010, cstr(name) + le16(0) + le16(0) + le16(0xFFFF));
}
inline std::string mainChunk(const std::string& editor, const std::string& keyframer) {
  return chunk(0x4D4D, chunk(0x3D3D, editor) + (keyframer.empty() ? std::string() : chunk(0xB000, keyframer)));
}

// A small scene: a square of two faces 10 units across at the origin (file axes x, y; z 0
// so it stands in the engine's x-z plane ... facing the camera at file y = -100), a camera
// looking at it, and frames frames.
inline std::string squareScene(int32_t frames, const std::string& extraEditor = {}) {
  const std::vector<float> square = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
  const std::vector<uint16_t> faces = {0, 1, 2, 0, 2, 3};
  std::string editor = namedObject("Square", meshChunk(square, faces)) + extraEditor +
                       namedObject("Camera01", cameraChunk(0, -100, 0, 0, 0, 0));
  std::string keyframer = keyframerHeader(frames) + chunk(0xB008, le32(0) + le32(static_cast<uint32_t>(frames))) +
                          chunk(0xB002, nodeHeader("Square") +
                                            chunk(0xB020, trackBody({{0, {0, 0, 0}}})) +
                                            chunk(0xB021, trackBody({{0, {0, 0, 0, 1}}})));
  return mainChunk(editor, keyframer);
}

// ---- fake picture readers: 256 x 256 pictures whose index is (x + y) & 255 ----
inline std::vector<std::string>& loadedPictures() {
  static std::vector<std::string> paths;
  return paths;
}
inline void fakePalette(uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i);
    palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
    palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
  }
}
inline uint8_t* fakePicture() {
  uint8_t* pixels = static_cast<uint8_t*>(std::malloc(65536));
  for (int i = 0; i < 65536; ++i) pixels[i] = static_cast<uint8_t>((i & 255) + (i >> 8));
  return pixels;
}
inline void fakeVpk(const char* path, uint8_t** palette, uint8_t** pixels) {
  loadedPictures().push_back(path);
  *palette = static_cast<uint8_t*>(std::malloc(768));
  fakePalette(*palette);
  *pixels = fakePicture();
}
inline void fakePcx(const char* path, uint8_t** pixels, uint8_t** palette, int* width, int* height) {
  loadedPictures().push_back(path);
  if (!*palette) *palette = static_cast<uint8_t*>(std::malloc(768));
  fakePalette(*palette);
  *pixels = fakePicture();
  *width = 256;
  *height = 256;
}
inline void fakeFogTable(Texture* slot) {
  slot->fogTable = static_cast<uint16_t*>(std::calloc(65536, 2));
  currentScene->memUsed += 131072;
}

// The whole show state reset, with the fake picture readers in place of the real ones.
inline void resetEngineForTest() {
  resetShowState();
  loadedPictures().clear();
  setTexturePictureReaders({fakeVpk, fakePcx, fakeFogTable});
}

}  // namespace vrk::test
