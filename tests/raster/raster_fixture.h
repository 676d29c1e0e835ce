// Shared set-up of the rasterizer tests: a 320 x 240 back buffer, aligned textures, vertices
// and small scenes built in code, and helpers to see which pixels changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "engine/scene.h"
#include "raster/raster_state.h"
#include "video/framebuffer.h"

namespace vrk::test {

constexpr uint16_t kBackground = 0x1234;

// A block of 16-bit textures, 128 KB apart and 128 KB aligned, and of 8-bit textures with
// fog tables, 64 KB aligned; slots as the texture loader lays them out.
class TextureBlock {
 public:
  TextureBlock(int count16, int count8) : slots_(count16 + count8) {
    if (count16 > 0) pixels16_ = static_cast<uint16_t*>(std::aligned_alloc(131072, 131072u * count16));
    if (count8 > 0) pixels8_ = static_cast<uint8_t*>(std::aligned_alloc(65536, 65536u * count8));
    fogTables_.resize(static_cast<size_t>(count8) * 65536);
    for (int i = 0; i < count16 + count8; ++i) {
      Texture& t = slots_[i];
      t.width = t.height = 256;
      if (i < count16) {
        t.kind = kTexture16;
        t.pixels16 = pixels16_ + static_cast<size_t>(i) * 65536;
      } else {
        const int k = i - count16;
        t.kind = kTexture8;
        t.pixels8 = pixels8_ + static_cast<size_t>(k) * 65536;
        t.fogTable = fogTables_.data() + static_cast<size_t>(k) * 65536;
      }
    }
  }
  ~TextureBlock() {
    std::free(pixels16_);
    std::free(pixels8_);
  }
  TextureBlock(const TextureBlock&) = delete;
  TextureBlock& operator=(const TextureBlock&) = delete;

  Texture* slot(int i) { return &slots_[i]; }
  Texture* slots() { return slots_.data(); }
  int count() const { return static_cast<int>(slots_.size()); }

 private:
  std::vector<Texture> slots_;
  uint16_t* pixels16_ = nullptr;
  uint8_t* pixels8_ = nullptr;
  std::vector<uint16_t> fogTables_;
};

// texel(u, v) = value(u, v) over the whole 16-bit texture.
template <class F>
void paintTexture(Texture* t, F value) {
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t->pixels16[v * 256 + u] = static_cast<uint16_t>(value(u, v));
}

inline Vertex screenVertex(float sx, float sy, float u = 0, float v = 0) {
  Vertex p{};
  p.sx = sx;
  p.sy = sy;
  p.u = u;
  p.v = v;
  p.view[2] = 1.0f;
  return p;
}

// A scene of faces built in code: one mesh, materials, texture slots and a draw list.
struct SceneBuilder {
  Scene scene{};
  Mesh mesh{};
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<Material> materials;
  std::vector<OmniLight> lights;
  std::vector<SortEntry> sorted;

  // A face from three camera-space points (x, y, depth) with texels.
  int addFace(int material, const float (&p)[3][5]) {
    const int first = static_cast<int>(vertices.size());
    for (const auto& q : p) {
      Vertex v{};
      v.view[0] = q[0];
      v.view[1] = q[1];
      v.view[2] = q[2];
      v.u = q[3];
      v.v = q[4];
      v.intensity[3] = 128.0f;
      vertices.push_back(v);
    }
    Face f{};
    f.a = first;
    f.b = first + 1;
    f.c = first + 2;
    f.materialIndex = material;
    f.sortItem.kind = kSortFace;
    faces.push_back(f);
    return static_cast<int>(faces.size()) - 1;
  }

  int addMaterial(int renderType, int texture = 0, int texture2 = 0, uint16_t colour = 0) {
    Material m{};
    m.renderType = renderType;
    m.texture = texture;
    m.texture2 = texture2;
    m.flatColor = colour;
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
  }

  // Makes the scene current; the draw list holds the faces (and lights) in the order given,
  // the last entry drawn first.
  void install(TextureBlock* textures, std::vector<SortItem*> order) {
    mesh.nbrvertex = static_cast<int32_t>(vertices.size());
    mesh.nbrface = static_cast<int32_t>(faces.size());
    mesh.vertex = vertices.data();
    mesh.face = faces.data();
    scene.nbrmesh = 1;
    scene.mesh = &mesh;
    scene.material = materials.data();
    scene.rawtext = textures ? textures->slots() : nullptr;
    scene.nbrmaterial = textures ? textures->count() : 0;
    sorted.clear();
    for (SortItem* item : order) sorted.push_back({0, item});
    scene.bsortBuffer1 = sorted.data();
    scene.nbrsort = static_cast<int32_t>(sorted.size());
    currentScene = &scene;
  }
};

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRasterState();
    resetEngineState();
    resetFramebuffer();
    setScreenValues(320, 240, 15);
    fill(kBackground);
    currentScene = nullptr;
    projectionScale = 160.0f;
    fogDistance = 1000.0f;
    fogScale = 255.0f / fogDistance;
  }
  void TearDown() override {
    currentScene = nullptr;
    resetRasterState();
  }

  static void fill(uint16_t value) {
    for (int i = 0; i < screenWidth * screenHeight; ++i) backBuffer[i] = value;
  }
  static uint16_t pixel(int x, int y) { return backBuffer[y * screenWidth + x]; }

  // The changed pixels of rows y0.. of columns x0.. as text: '#' changed, '.' not.
  static std::string changedArea(int x0, int y0, int width, int height, uint16_t background = kBackground) {
    std::string out;
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) out += pixel(x, y) != background ? '#' : '.';
      out += '\n';
    }
    return out;
  }
  static int changedCount() {
    int n = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i) n += backBuffer[i] != kBackground;
    return n;
  }
};

}  // namespace vrk::test
