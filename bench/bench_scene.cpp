// Scene engine speed: reading and expanding the corpus scenes, and one frame of the
// pipeline (transform, projection, culling, sort) on a procedural scene of about 5000 faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "core/constants.h"
#include "core/engine_state.h"
#include "engine/pipeline.h"
#include "engine/read3ds.h"
#include "engine/scene.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

// A scene of the test fixtures (tests/fixtures/3ds, real files made by other programs).
std::string fixtureScene(const char* name) {
  // The source root is two folders above this file's compile-time path, so the fixtures are found
  // in the source tree whatever folder the benchmark runs from.
  const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
  return (source / "tests" / "fixtures" / "3ds" / name).string();
}

void BM_Read3dsCorpus(benchmark::State& state, const char* name) {
  const std::string path = fixtureScene(name);
  // The reader reports its progress on the console: send it to /dev/null meanwhile.
  std::fflush(stdout);
  // The console's descriptor is kept so it can be put back after the loop. The flush just before
  // this keeps earlier buffered text from being swallowed by /dev/null.
  const int console = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  for (auto _ : state) {
    Scene scene{};
    // Each iteration reads into a fresh Scene and frees its arrays, so memory does not grow across
    // iterations.
    read3dsFile(path.c_str(), scene, 1);
    benchmark::DoNotOptimize(scene.nbrface);
    freeSceneArrays(scene);
  }
  // This flush sends the trace still buffered from the loop to /dev/null before the console is put
  // back.
  std::fflush(stdout);
  dup2(console, STDOUT_FILENO);
  close(console);
  close(null);
}
BENCHMARK_CAPTURE(BM_Read3dsCorpus, CameraRollAnim, "assimp_CameraRollAnim.3ds");
BENCHMARK_CAPTURE(BM_Read3dsCorpus, TargetCameraAnim, "assimp_TargetCameraAnim.3ds");
BENCHMARK_CAPTURE(BM_Read3dsCorpus, RotatingCube, "assimp_RotatingCube.3DS");
BENCHMARK_CAPTURE(BM_Read3dsCorpus, Test1, "assimp_test1.3ds");

template <typename T>
T* zeroed(size_t count) {
  // calloc zero-fills, so every field that buildGridScene leaves unset starts at zero.
  return static_cast<T*>(std::calloc(count, sizeof(T)));
}

// A grid of rows x columns quads (two faces each) as one mesh per row, spinning over the
// frames, seen by a camera from a distance.
void buildGridScene(Scene& s, int rows, int columns, int frames) {
  s = Scene{};
  s.nbrframe = frames;
  s.nbrmesh = rows;
  // There is one object per mesh row, then the camera's object (index rows) and the target's
  // object (index rows + 1). With 50 rows, objects 0–49 are meshes, 50 is the camera and 51 the
  // target.
  s.nbrobj = rows + 2;
  s.object = zeroed<SceneObject>(s.nbrobj);
  for (int i = 0; i < s.nbrobj; ++i) {
    s.object[i].framePos = zeroed<float>(3 * frames);
    s.object[i].frameRot = zeroed<float>(3 * frames);
    // Only mesh objects rotate, and the camera and target stay at zero. Each row's z rotation
    // grows with i + 1, so at frame 100 row 0 has y 1.0 and z 0.3, while row 1 has z 0.6.
    for (int f = 0; f < frames && i < rows; ++f) {
      s.object[i].frameRot[3 * f + 1] = 0.01f * f;
      s.object[i].frameRot[3 * f + 2] = 0.003f * f * (i + 1);
    }
  }
  s.nbrcamera = 1;
  s.camera = zeroed<Camera>(1);
  s.camera[0].object = rows;
  s.camera[0].pos[2] = -60.0f;
  s.camera[0].frameRoll = zeroed<float>(frames);
  s.camera[0].frameFov = zeroed<float>(frames);
  for (int f = 0; f < frames; ++f) s.camera[0].frameFov[f] = 60.0f;
  s.cameraTarget = zeroed<CameraTarget>(1);
  s.cameraTarget[0].object = rows + 1;
  s.nbrmaterial = 1;
  s.material = zeroed<Material>(1);
  s.material[0].renderType = 2;
  s.mesh = zeroed<Mesh>(rows);
  for (int r = 0; r < rows; ++r) {
    Mesh& mesh = s.mesh[r];
    mesh.object = r;
    // Each row is a strip of columns + 1 vertex pairs. Vertex 2c is the lower one and 2c + 1 the
    // upper, so 50 columns give 102 vertices.
    mesh.nbrvertex = (columns + 1) * 2;
    mesh.vertex = zeroed<Vertex>(mesh.nbrvertex);
    for (int c = 0; c <= columns; ++c) {
      for (int k = 0; k < 2; ++k) {
        Vertex& v = mesh.vertex[2 * c + k];
        // The grid is centred on the origin in x and y. z adds a ripple of height 0.3 so the faces
        // are not all coplanar.
        v.pos[0] = c - columns * 0.5f;
        v.pos[1] = r + k - rows * 0.5f;
        v.pos[2] = 0.3f * std::sin(0.7f * c + r);
        v.normal[2] = -128.0f;
      }
    }
    mesh.nbrface = columns * 2;
    mesh.face = zeroed<Face>(mesh.nbrface);
    for (int c = 0; c < columns; ++c) {
      // Quad c splits into triangles (v1, v3, v2) and (v1, v2, v0), which share the edge v1–v2.
      const int v0 = 2 * c, v1 = 2 * c + 1, v2 = 2 * c + 2, v3 = 2 * c + 3;
      mesh.face[2 * c] = Face{};
      mesh.face[2 * c].a = v1;
      mesh.face[2 * c].b = v3;
      mesh.face[2 * c].c = v2;
      mesh.face[2 * c + 1].a = v1;
      mesh.face[2 * c + 1].b = v2;
      mesh.face[2 * c + 1].c = v0;
      mesh.face[2 * c].meshIndex = mesh.face[2 * c + 1].meshIndex = r;
    }
    // The scene's face count is the sum over meshes: 50 rows × 100 faces = 5000.
    s.nbrface += mesh.nbrface;
  }
  // Both sort buffers hold one entry per face of the whole scene.
  s.bsortBuffer1 = zeroed<SortEntry>(s.nbrface);
  s.bsortBuffer2 = zeroed<SortEntry>(s.nbrface);
}

void BM_PipelineFrame5000Faces(benchmark::State& state) {
  setScreenValues(kScreenWidth, kScreenHeight, 15);
  // The grid lies within about 85 units of the camera, far inside this distance, so no face is
  // clipped for distance.
  fogDistance = 512000.0f;
  Scene scene;
  buildGridScene(scene, 50, 50, 256);  // 5000 faces
  // renderSceneFrame works on the globals currentScene and currentFrame. currentScene is cleared
  // once the arrays are freed.
  currentScene = &scene;
  int frame = 0;
  int64_t sorted = 0;
  for (auto _ : state) {
    currentFrame = frame;
    // The frame wraps at nbrframe (256), so each iteration draws the next animation frame within
    // range.
    frame = (frame + 1) % scene.nbrframe;
    renderSceneFrame();
    // nbrsort is summed so that the sorted/frame counter is the average count per frame over all
    // iterations.
    sorted += scene.nbrsort;
  }
  state.counters["faces"] = scene.nbrface;
  state.counters["sorted/frame"] = static_cast<double>(sorted) / static_cast<double>(state.iterations());
  freeSceneArrays(scene);
  currentScene = nullptr;
  resetFramebuffer();
}
BENCHMARK(BM_PipelineFrame5000Faces);

}  // namespace
}  // namespace vrk
