// The scene parts' triangles against a tight model of the same work.
//
// How the model is made: the cquche and final scenes are loaded from a data set (VRK_DATA,
// as scripts/bench.sh generates it) and 48 frames spread over each scene go through the
// engine's pipeline (transform, projection, culling, sort). Each face is then dispatched as
// the rasterizer does, with its render type's face and polygon routines, but the triangle
// routine is a recorder: every screen triangle the clipper hands on is kept with the routine
// it would have gone to and that routine's texture and colour.
//
// The recorded triangles are then drawn two ways, one frame's triangles per iteration:
//   Model/engine/PART  through the engine's own triangle routines;
//   Model/tight/PART   through the model: the least work that draws the same triangles.
// The model sets a triangle up once (plane gradients of its attributes over the screen, no
// per-edge attribute stepping), finds each row's span from two float edges, and per pixel
// does one texel fetch by 16.16 stepping and one store (or add); perspective spans divide
// once per 16 pixels as the engine does. It skips the engine's guards: no clip to the
// viewport beyond the screen, no exact rounding rules, no range checks on the coordinates.
// Its spans cover the engine's within a pixel at each end ("pixels" counters: the pixels
// each way draws, counted once when the benchmark starts). The routines the model has no
// kernel for (the fogged ones) are left out of both sides.
//
//   Model/pipeline/PART the engine's steps before the triangles (transform, projection,
//                       culling, sort) on the same frames, which the model does not replace.
// The ratio engine / tight per part is the figure the performance notes give.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/constants.h"
#include "core/engine_state.h"
#include "engine/pipeline.h"
#include "parts/cquche_scene.h"
#include "parts/plain_scenes.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "program/show_state.h"
#include "raster/fillers.h"
#include "raster/raster_state.h"
#include "raster/rasterize.h"
#include "runtime/engine_init.h"
#include "video/framebuffer.h"
#include "video/pixel_kernels.h"

namespace vrk {
namespace {

constexpr int kSampledFrames = 48;

// What a triangle routine does per pixel, as far as the model is concerned.
enum class Work { kFlat, kCopy, kCopyEnv, kAdd, kAddEnv, kTextureEnv, kPersp, kPerspAdd, kNone };

Work workOf(TriangleProc fill) {
  if (fill == fillFlat) return Work::kFlat;
  if (fill == fillTexture || fill == fillTextureMask) return Work::kCopy;
  if (fill == fillEnv) return Work::kCopyEnv;
  if (fill == fillTextureAdd) return Work::kAdd;
  if (fill == fillEnvAdd) return Work::kAddEnv;
  if (fill == fillTextureEnv) return Work::kTextureEnv;
  if (fill == fillPersp || fill == fillPerspMask) return Work::kPersp;
  if (fill == fillPerspAdd) return Work::kPerspAdd;
  return Work::kNone;
}

struct RecordedTriangle {
  TriangleProc fill;
  Work work;
  Vertex corner[3];
  Texture* texture;
  Texture* second;
  uint16_t color;
};

using RecordedFrame = std::vector<RecordedTriangle>;

// ---- Recording ---------------------------------------------------------------------------

TriangleProc gChosenFill = nullptr;    // the routine the face's render type chose
RecordedFrame* gRecording = nullptr;   // the frame being recorded

void recordTriangle(Vertex* a, Vertex* b, Vertex* c) {
  const Work work = workOf(gChosenFill);
  if (work == Work::kNone) return;
  gRecording->push_back({gChosenFill, work, {*a, *b, *c}, currentTexture, secondTexture, flatColor});
}

// The rasterizer's dispatch of one face, with the recorder in the triangle slot. Faces drawn
// as lines (no polygon routine of their own) are not triangles and are left out.
void recordFace(Face* face) {
  const Material& material = currentScene->material[face->materialIndex];
  const RenderRoutines* routines = findRenderRoutines(material.renderType);
  if (!routines || !routines->polygon || !routines->triangle) return;
  currentTexture = sceneTextureSlot(material.texture);
  secondTexture = sceneTextureSlot(material.texture2);
  flatColor = static_cast<uint16_t>(material.flatColor);
  renderType = material.renderType;
  polygonProc = routines->polygon;
  gChosenFill = routines->triangle;
  triangleProc = recordTriangle;
  routines->face(face);
}

// The engine's steps before the triangles: transform, projection, culling, sort.
void runPipeline(Scene& scene, int32_t frame) {
  currentScene = &scene;
  currentFrame = frame;
  objectTransform();
  cameraTransform();
  projectScene();
  cullAndSort();
  radixSort();
}

RecordedFrame recordFrame(Scene& scene, int32_t frame) {
  RecordedFrame triangles;
  gRecording = &triangles;
  runPipeline(scene, frame);
  for (int32_t i = scene.nbrsort - 1; i >= 0; --i) {
    SortItem* item = scene.bsortBuffer1[i].item;
    if (item && item->kind == kSortFace) recordFace(faceOfSortItem(item));
  }
  gRecording = nullptr;
  return triangles;
}

// ---- The tight model ---------------------------------------------------------------------

// An attribute as a plane over the screen: value = at + dx x + dy y.
struct Plane {
  float at, dx, dy;
  float operator()(float x, float y) const { return at + dx * x + dy * y; }
};

Plane planeOf(const Vertex* const v[3], float f0, float f1, float f2, float inverseArea) {
  const float x1 = v[1]->sx - v[0]->sx, y1 = v[1]->sy - v[0]->sy;
  const float x2 = v[2]->sx - v[0]->sx, y2 = v[2]->sy - v[0]->sy;
  const float d1 = f1 - f0, d2 = f2 - f0;
  const float dx = (d1 * y2 - d2 * y1) * inverseArea;
  const float dy = (d2 * x1 - d1 * x2) * inverseArea;
  return {f0 - dx * v[0]->sx - dy * v[0]->sy, dx, dy};
}

int32_t fixed(float value) { return static_cast<int32_t>(value * 65536.0f); }

uint32_t texelIndex(uint32_t u, uint32_t v) { return ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu); }

// A triangle's per-pixel work: spans (y, first pixel, end pixel) with the planes of its
// attributes. Planes 0 and 1 hold u, v (or the environment coordinates), 2 and 3 the second
// pair; the perspective kinds hold u / depth, v / depth, 1 / depth in 0 to 2.
struct ModelSpans {
  Work work;
  const uint16_t* texels;
  const uint16_t* second;
  uint16_t color;
  Plane plane[4];
  int64_t pixels = 0;
  int64_t spans = 0;

  void span(int32_t y, int32_t x0, int32_t x1) {
    uint16_t* row = backBuffer + y * kScreenWidth;
    const float fy = static_cast<float>(y), fx = static_cast<float>(x0);
    pixels += x1 - x0;
    ++spans;
    switch (work) {
      case Work::kFlat:
        for (int32_t x = x0; x < x1; ++x) row[x] = color;
        return;
      case Work::kPersp:
      case Work::kPerspAdd:
        perspSpan(row, fx, fy, x0, x1);
        return;
      default:
        break;
    }
    uint32_t u = static_cast<uint32_t>(fixed(plane[0](fx, fy))), du = static_cast<uint32_t>(fixed(plane[0].dx));
    uint32_t v = static_cast<uint32_t>(fixed(plane[1](fx, fy))), dv = static_cast<uint32_t>(fixed(plane[1].dx));
    if (work == Work::kCopy || work == Work::kCopyEnv) {
      for (int32_t x = x0; x < x1; ++x, u += du, v += dv) row[x] = texels[texelIndex(u, v)];
    } else if (work == Work::kAdd || work == Work::kAddEnv) {
      for (int32_t x = x0; x < x1; ++x, u += du, v += dv) row[x] = addPixel(row[x], texels[texelIndex(u, v)]);
    } else {
      uint32_t s = static_cast<uint32_t>(fixed(plane[2](fx, fy))), ds = static_cast<uint32_t>(fixed(plane[2].dx));
      uint32_t t = static_cast<uint32_t>(fixed(plane[3](fx, fy))), dt = static_cast<uint32_t>(fixed(plane[3].dx));
      for (int32_t x = x0; x < x1; ++x, u += du, v += dv, s += ds, t += dt) {
        row[x] = addPixel(texels[texelIndex(u, v)], second[texelIndex(s, t)]);
      }
    }
  }

  // Blocks of 16 pixels, the texel coordinates exact at each block's ends and linear inside.
  void perspSpan(uint16_t* row, float fx, float fy, int32_t x0, int32_t x1) {
    float uz = plane[0](fx, fy), vz = plane[1](fx, fy), iz = plane[2](fx, fy);
    const float blockU = 16.0f * plane[0].dx, blockV = 16.0f * plane[1].dx, blockI = 16.0f * plane[2].dx;
    float z = 65536.0f / iz;
    int32_t u = static_cast<int32_t>(uz * z), v = static_cast<int32_t>(vz * z);
    for (int32_t x = x0; x < x1; x += 16) {
      uz += blockU;
      vz += blockV;
      iz += blockI;
      z = 65536.0f / iz;
      const int32_t uEnd = static_cast<int32_t>(uz * z), vEnd = static_cast<int32_t>(vz * z);
      const uint32_t du = static_cast<uint32_t>((uEnd - u) >> 4), dv = static_cast<uint32_t>((vEnd - v) >> 4);
      uint32_t uu = static_cast<uint32_t>(u), vv = static_cast<uint32_t>(v);
      const int32_t end = x + 16 < x1 ? x + 16 : x1;
      if (work == Work::kPersp) {
        for (int32_t p = x; p < end; ++p, uu += du, vv += dv) row[p] = texels[texelIndex(uu, vv)];
      } else {
        for (int32_t p = x; p < end; ++p, uu += du, vv += dv) row[p] = addPixel(row[p], texels[texelIndex(uu, vv)]);
      }
      u = uEnd;
      v = vEnd;
    }
  }
};

// Rows from the top vertex down, each span from ceil of the left edge to ceil of the right
// edge, clipped to the screen. Only the winding the engine draws is drawn.
void modelTriangle(const RecordedTriangle& t, ModelSpans& spans) {
  const Vertex* v[3] = {&t.corner[0], &t.corner[1], &t.corner[2]};
  const float area = (v[1]->sx - v[0]->sx) * (v[2]->sy - v[0]->sy) - (v[2]->sx - v[0]->sx) * (v[1]->sy - v[0]->sy);
  if (!(area < 0.0f)) return;
  const float inverseArea = 1.0f / area;
  switch (t.work) {
    case Work::kFlat:
      break;
    case Work::kPersp:
    case Work::kPerspAdd:
      for (int i = 0; i < 3; ++i) spans.plane[i] = planeOf(v, v[0]->spare[i], v[1]->spare[i], v[2]->spare[i], inverseArea);
      break;
    case Work::kCopyEnv:
    case Work::kAddEnv:
      for (int i = 0; i < 2; ++i) {
        spans.plane[i] = planeOf(v, v[0]->viewNormal[i], v[1]->viewNormal[i], v[2]->viewNormal[i], inverseArea);
      }
      break;
    default:
      spans.plane[0] = planeOf(v, v[0]->u, v[1]->u, v[2]->u, inverseArea);
      spans.plane[1] = planeOf(v, v[0]->v, v[1]->v, v[2]->v, inverseArea);
      for (int i = 0; i < 2; ++i) {
        spans.plane[2 + i] = planeOf(v, v[0]->viewNormal[i], v[1]->viewNormal[i], v[2]->viewNormal[i], inverseArea);
      }
  }
  // Sorted top to bottom; the long edge runs from v[0] to v[2].
  if (v[1]->sy < v[0]->sy) std::swap(v[0], v[1]);
  if (v[2]->sy < v[1]->sy) std::swap(v[1], v[2]);
  if (v[1]->sy < v[0]->sy) std::swap(v[0], v[1]);
  const float longSlope = (v[2]->sx - v[0]->sx) / (v[2]->sy - v[0]->sy);
  const bool longOnLeft = (v[1]->sx - v[0]->sx) > longSlope * (v[1]->sy - v[0]->sy);
  for (int half = 0; half < 2; ++half) {
    const Vertex* from = v[half];
    const Vertex* to = v[half + 1];
    const float dy = to->sy - from->sy;
    if (!(dy > 0.0f)) continue;
    const float shortSlope = (to->sx - from->sx) / dy;
    int32_t y0 = static_cast<int32_t>(std::ceil(from->sy));
    int32_t y1 = static_cast<int32_t>(std::ceil(to->sy));
    if (y0 < 0) y0 = 0;
    if (y1 > kScreenHeight) y1 = kScreenHeight;
    for (int32_t y = y0; y < y1; ++y) {
      const float fy = static_cast<float>(y);
      const float xLong = v[0]->sx + (fy - v[0]->sy) * longSlope;
      const float xShort = from->sx + (fy - from->sy) * shortSlope;
      int32_t x0 = static_cast<int32_t>(std::ceil(longOnLeft ? xLong : xShort));
      int32_t x1 = static_cast<int32_t>(std::ceil(longOnLeft ? xShort : xLong));
      if (x0 < 0) x0 = 0;
      if (x1 > kScreenWidth) x1 = kScreenWidth;
      if (x0 < x1) spans.span(y, x0, x1);
    }
  }
}

// The model's drawing of a frame; its pixels, and its spans in spanCount when given.
int64_t drawModel(const RecordedFrame& frame, int64_t* spanCount = nullptr) {
  int64_t pixels = 0;
  for (const RecordedTriangle& t : frame) {
    ModelSpans spans{t.work, texels16Of(t.texture), texels16Of(t.second), t.color, {}};
    if ((t.work != Work::kFlat && !spans.texels) || (t.work == Work::kTextureEnv && !spans.second)) continue;
    modelTriangle(t, spans);
    pixels += spans.pixels;
    if (spanCount) *spanCount += spans.spans;
  }
  return pixels;
}

void drawEngine(const RecordedFrame& frame) {
  for (const RecordedTriangle& t : frame) {
    Vertex corner[3] = {t.corner[0], t.corner[1], t.corner[2]};
    currentTexture = t.texture;
    secondTexture = t.second;
    flatColor = t.color;
    t.fill(&corner[0], &corner[1], &corner[2]);
  }
}

// The pixels the engine's routines write for a frame: each triangle drawn flat on a cleared
// screen and counted.
int64_t enginePixels(const RecordedFrame& frame) {
  int64_t pixels = 0;
  for (const RecordedTriangle& t : frame) {
    std::fill_n(backBuffer, kScreenWidth * kScreenHeight, uint16_t{0});
    Vertex corner[3] = {t.corner[0], t.corner[1], t.corner[2]};
    flatColor = 0x7FFF;
    fillFlat(&corner[0], &corner[1], &corner[2]);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) pixels += backBuffer[i] != 0;
  }
  return pixels;
}

// ---- The scenes ----------------------------------------------------------------------------

struct ScenePart {
  const char* name;
  void (*load)();
  void (*release)();
  Scene* scene;
};

const ScenePart kParts[] = {
    {"cquche", loadCqucheScene, freeCqucheScene, &cquchePart.cqucheScene},
    {"final", loadFinalScene, freeFinalScene, &plainParts.finalScene},
};

struct Recording {
  std::vector<int32_t> sceneFrames;
  std::vector<RecordedFrame> frames;
  int64_t enginePixels = 0, modelPixels = 0;  // a frame's, on average
  int64_t spans = 0;                          // a frame's rows of triangles, on average
  std::string error;
};

// The recorded frames of a part, made once per process.
const Recording& recordingOf(const ScenePart& part) {
  static std::vector<std::unique_ptr<Recording>> made(std::size(kParts));
  std::unique_ptr<Recording>& slot = made[&part - kParts];
  if (slot) return *slot;
  slot = std::make_unique<Recording>();
  const char* data = std::getenv("VRK_DATA");
  if (!data) {
    slot->error = "set VRK_DATA to a data folder (scripts/bench.sh makes build-bench/data)";
    return *slot;
  }
  const std::filesystem::path start = std::filesystem::current_path();
  std::error_code failed;
  std::filesystem::current_path(data, failed);
  if (failed) {
    slot->error = std::string("cannot enter ") + data + ": " + failed.message();
    return *slot;
  }
  resetShowState();
  configurePlatform(PlatformOptions{}, std::make_unique<HeadlessDisplay>());
  engineInit();
  // The scene reader reports its progress on the console: sent to /dev/null meanwhile.
  std::fflush(stdout);
  const int console = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  part.load();
  std::fflush(stdout);
  dup2(console, STDOUT_FILENO);
  close(null);
  close(console);
  Scene& scene = *part.scene;
  for (int i = 0; i < kSampledFrames; ++i) {
    slot->sceneFrames.push_back(static_cast<int32_t>(int64_t{scene.nbrframe} * i / kSampledFrames));
    slot->frames.push_back(recordFrame(scene, slot->sceneFrames.back()));
  }
  for (const RecordedFrame& frame : slot->frames) {
    slot->enginePixels += enginePixels(frame);
    slot->modelPixels += drawModel(frame, &slot->spans);
  }
  slot->spans /= kSampledFrames;
  slot->enginePixels /= kSampledFrames;
  slot->modelPixels /= kSampledFrames;
  std::filesystem::current_path(start, failed);
  return *slot;
}

int64_t trianglesOf(const Recording& recording) {
  int64_t count = 0;
  for (const RecordedFrame& frame : recording.frames) count += static_cast<int64_t>(frame.size());
  return count / kSampledFrames;
}

enum class Drawn { kEngine, kTight, kPipeline };

void BM_Model(benchmark::State& state, const ScenePart* part, Drawn drawn) {
  const Recording& recording = recordingOf(*part);
  if (!recording.error.empty()) {
    state.SkipWithError(recording.error.c_str());
    return;
  }
  size_t frame = 0;
  for (auto _ : state) {
    const RecordedFrame& triangles = recording.frames[frame];
    if (drawn == Drawn::kEngine) {
      drawEngine(triangles);
    } else if (drawn == Drawn::kTight) {
      benchmark::DoNotOptimize(drawModel(triangles));
    } else {
      runPipeline(*part->scene, recording.sceneFrames[frame]);
    }
    frame = (frame + 1) % recording.frames.size();
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = static_cast<double>(trianglesOf(recording));
  state.counters["spans"] = static_cast<double>(recording.spans);
  if (drawn != Drawn::kPipeline) {
    state.counters["pixels"] =
        static_cast<double>(drawn == Drawn::kEngine ? recording.enginePixels : recording.modelPixels);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

int registerBenchmarks() {
  for (const ScenePart& part : kParts) {
    const std::pair<const char*, Drawn> ways[] = {
        {"engine", Drawn::kEngine}, {"tight", Drawn::kTight}, {"pipeline", Drawn::kPipeline}};
    for (const auto& [way, drawn] : ways) {
      benchmark::RegisterBenchmark((std::string("Model/") + way + "/" + part.name).c_str(), BM_Model, &part, drawn)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return 0;
}

const int registered = registerBenchmarks();

}  // namespace
}  // namespace vrk
