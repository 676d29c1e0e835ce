// The rasterizer against a real peer: the same textured triangle lists drawn at 320 x 240
// through our polygon and triangle routines and through Mesa's software renderers (OSMesa),
// nearest texel, no depth test. Mesa picks its driver once per process from GALLIUM_DRIVER:
//   LP_NUM_THREADS=0 GALLIUM_DRIVER=llvmpipe ./vrkbench --benchmark_filter=Raster
//   GALLIUM_DRIVER=softpipe ./vrkbench --benchmark_filter=Raster
// (llvmpipe single-threaded is the default when the variables are unset). The fps counter
// is frames per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/constants.h"
#include "engine/scene.h"
#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/raster_state.h"
#include "video/framebuffer.h"

#ifdef VRK_HAVE_OSMESA
#include <GL/osmesa.h>
#endif

namespace vrk {
namespace {

// One triangle in screen pixels with texel coordinates per corner; both rasterizers take these
// same values, Mesa's texels divided by 256.
struct ScreenTriangle {
  float x[3], y[3];  // screen position, pixels
  float u[3], v[3];  // texels
};

enum class Workload { kSmall, kMedium, kOverdraw };

// Counter-clockwise triangles with legs of about `size` pixels inside the screen, or, for the
// overdraw case, 100 triangles each covering about half of it.
std::vector<ScreenTriangle> makeTriangles(Workload workload) {
  // A fixed seed, so every run and both rasterizers see the same triangles.
  std::mt19937 rng(2024);
  std::vector<ScreenTriangle> triangles;
  if (workload == Workload::kOverdraw) {
    for (int i = 0; i < 100; ++i) {
      // Even triangles cover the upper-left half, odd ones the lower-right, so the 100 alternate
      // between two nearly complementary halves.
      const bool upper = i % 2 == 0;
      ScreenTriangle t{};
      // The jitter of 0 to 15 pixels pulls every corner in from the screen edge by that much.
      const float jitter = static_cast<float>(rng() % 16);
      // Upper-left or lower-right half of the screen.
      const float xs[2][3] = {{jitter, jitter, kScreenWidth - jitter},
                              {kScreenWidth - jitter, jitter, kScreenWidth - jitter}};
      const float ys[2][3] = {{jitter, kScreenHeight - jitter, jitter},
                              {jitter, kScreenHeight - jitter, kScreenHeight - jitter}};
      for (int k = 0; k < 3; ++k) {
        t.x[k] = xs[upper ? 0 : 1][k];
        t.y[k] = ys[upper ? 0 : 1][k];
        // Texels scale with position: x = 320 gives u = 256, the texture's width, and y = 240
        // gives v = 192.
        t.u[k] = t.x[k] * 0.8f;
        t.v[k] = t.y[k] * 0.8f;
      }
      triangles.push_back(t);
    }
    return triangles;
  }
  const float size = workload == Workload::kSmall ? 5.0f : 20.0f;
  // Origins stop size + 1 pixels short of the right and bottom edges, so each triangle lies on
  // screen; texel origins up to 200 plus a 20-pixel leg stay under 256.
  std::uniform_real_distribution<float> px(0, kScreenWidth - size - 1), py(0, kScreenHeight - size - 1), texel(0, 200);
  for (int i = 0; i < 2000; ++i) {
    const float x = px(rng), y = py(rng), u = texel(rng), v = texel(rng);
    // Top, lower left, lower right: counter-clockwise with y downward.
    triangles.push_back({{x + size * 0.5f, x, x + size},
                         {y, y + size, y + size * 0.8f},
                         {u + size * 0.5f, u, u + size},
                         {v, v + size, v + size * 0.8f}});
  }
  return triangles;
}

const char* workloadName(Workload w) {
  switch (w) {
    case Workload::kSmall: return "small2000";
    case Workload::kMedium: return "medium2000";
    case Workload::kOverdraw: return "overdraw100";
  }
  return "";
}

// One 16-bit texture, 128 KB aligned.
struct BenchTexture {
  Texture slot{};
  // 256 x 256 texels of two bytes is 131072 bytes, allocated with that same alignment and freed in
  // the destructor.
  uint16_t* pixels = static_cast<uint16_t*>(std::aligned_alloc(131072, 131072));
  BenchTexture() {
    // Each texel packs three 5-bit fields: u scaled to 0 to 31 in bits 10 to 14, v likewise in
    // bits 5 to 9, and u ^ v in the low five; u = 255, v = 0 gives 0x7C1F.
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) pixels[v * 256 + u] = static_cast<uint16_t>((u * 31 / 255) << 10 | (v * 31 / 255) << 5 | ((u ^ v) & 31));
    slot.width = slot.height = 256;
    slot.kind = kTexture16;
    slot.pixels16 = pixels;
  }
  ~BenchTexture() { std::free(pixels); }
};

void benchOurRasterizer(benchmark::State& state, Workload workload, TriangleProc filler) {
  const std::vector<ScreenTriangle> triangles = makeTriangles(workload);
  // Resets the screen and raster state before the texture and triangle routine are set, so
  // settings from an earlier benchmark do not carry over; the final resetRasterState hands a clean
  // state to the next one.
  resetFramebuffer();
  setScreenValues(kScreenWidth, kScreenHeight, 15);
  resetRasterState();
  BenchTexture texture;
  currentTexture = &texture.slot;
  triangleProc = filler;
  // Each triangle goes through the clipper chosen here, with the filler under test installed as
  // triangleProc; the perspective filler gets the perspective clipper, every other filler the UV
  // one.
  const PolygonProc polygon = filler == fillPersp ? clipPolygonPersp : clipPolygonUV;
  // Cleared once, not per iteration, so the covered count reflects pixels any iteration wrote.
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) backBuffer[i] = 0;
  for (auto _ : state) {
    for (const ScreenTriangle& t : triangles) {
      Vertex v[3] = {};
      for (int k = 0; k < 3; ++k) {
        v[k].sx = t.x[k];
        v[k].sy = t.y[k];
        v[k].u = t.u[k];
        v[k].v = t.v[k];
        v[k].view[2] = 1.0f;
      }
      polygon(&v[0], &v[1], &v[2]);
    }
    // DoNotOptimize on the back buffer keeps the drawing from being removed as unused.
    benchmark::DoNotOptimize(backBuffer[0]);
  }
  int covered = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) covered += backBuffer[i] != 0;
  state.counters["covered"] = covered;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  resetRasterState();
}

#ifdef VRK_HAVE_OSMESA
// One OSMesa context per process, RGBA 8 bits per channel, no depth buffer.
struct MesaContext {
  OSMesaContext context = nullptr;
  std::vector<uint8_t> colour = std::vector<uint8_t>(kScreenWidth * kScreenHeight * 4);
  GLuint texture = 0;
  bool ready = false;
  MesaContext() {
    // RGBA colour with zero depth, stencil and accumulation bits; rendering goes into the colour
    // vector bound just after.
    context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_BYTE, kScreenWidth, kScreenHeight)) return;
    glViewport(0, 0, kScreenWidth, kScreenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top and bottom are swapped so y runs downward from the top-left corner, matching the screen
    // coordinates of ScreenTriangle.
    glOrtho(0, kScreenWidth, kScreenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    std::vector<uint8_t> texels(256 * 256 * 4);
    for (int v = 0; v < 256; ++v)
      for (int u = 0; u < 256; ++u) {
        uint8_t* p = &texels[(v * 256 + u) * 4];
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(v);
        // Alpha is 255 in every texel, so any drawn pixel has nonzero alpha, which the covered
        // count in benchMesa relies on.
        p[2] = static_cast<uint8_t>((u ^ v) * 8);
        p[3] = 255;
      }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Repeat wrapping and replace mode: coordinates past 1 wrap, and the texel colour is written
    // as it is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // ready only if no GL error was raised during setup; otherwise benchMesa skips with an error.
    ready = glGetError() == GL_NO_ERROR;
  }
  ~MesaContext() {
    if (context) OSMesaDestroyContext(context);
  }
};

MesaContext& mesaContext() {
  static MesaContext context;
  return context;
}

void benchMesa(benchmark::State& state, Workload workload) {
  MesaContext& mesa = mesaContext();
  if (!mesa.ready) {
    state.SkipWithError("OSMesa context could not be created");
    return;
  }
  const std::vector<ScreenTriangle> triangles = makeTriangles(workload);
  std::vector<float> positions, texels;
  for (const ScreenTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) {
      positions.push_back(t.x[k]);
      positions.push_back(t.y[k]);
      // GL texture coordinates are normalised: texel 128 becomes 0.5 of the 256-wide texture.
      texels.push_back(t.u[k] / 256.0f);
      texels.push_back(t.v[k] / 256.0f);
    }
  }
  glVertexPointer(2, GL_FLOAT, 0, positions.data());
  glTexCoordPointer(2, GL_FLOAT, 0, texels.data());
  const GLsizei count = static_cast<GLsizei>(positions.size() / 2);
  glClearColor(0, 0, 0, 0);
  // Cleared once to all-zero RGBA before timing, so the alpha test below counts pixels any
  // iteration drew.
  glClear(GL_COLOR_BUFFER_BIT);
  for (auto _ : state) {
    glDrawArrays(GL_TRIANGLES, 0, count);
    // glFinish makes each iteration wait until the frame is fully drawn, so the time includes the
    // rendering, not just the submission.
    glFinish();
  }
  int covered = 0;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) covered += mesa.colour[i * 4 + 3] != 0;
  state.counters["covered"] = covered;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Mesa's driver for this process: llvmpipe on one thread unless the environment says otherwise.
std::string mesaDriver() {
  // Overwrite flag 0 keeps any value already in the environment; the returned driver name goes
  // into the benchmark's name.
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  setenv("LP_NUM_THREADS", "0", 0);
  return getenv("GALLIUM_DRIVER");
}
#endif

int registerBenchmarks() {
  const Workload workloads[] = {Workload::kSmall, Workload::kMedium, Workload::kOverdraw};
  for (Workload w : workloads) {
    const std::string name = workloadName(w);
    benchmark::RegisterBenchmark(("Raster/vrk_affine/" + name).c_str(),
                                 [w](benchmark::State& s) { benchOurRasterizer(s, w, fillTexture); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Raster/vrk_persp/" + name).c_str(),
                                 [w](benchmark::State& s) { benchOurRasterizer(s, w, fillPersp); })
        ->Unit(benchmark::kMicrosecond);
#ifdef VRK_HAVE_OSMESA
    // mesaDriver runs at registration, during static initialisation, before the lazily built
    // context is created, so the variables are set before the first context is made.
    benchmark::RegisterBenchmark(("Raster/osmesa_" + mesaDriver() + "/" + name).c_str(),
                                 [w](benchmark::State& s) { benchMesa(s, w); })
        ->Unit(benchmark::kMicrosecond);
#endif
  }
  return 0;
}

const int registered = registerBenchmarks();

}  // namespace
}  // namespace vrk
