// A whole scene: the input is the 3D Studio file, loaded with a texture script of flat,
// textured, fogged and two-picture materials and a lens flare for each of up to eight
// lights (stand-in pictures), then drawn at its first, middle and last frames from each
// of its first two cameras, with the flare cycles stepped in between.
#include <cstdlib>
#include <string>

#include "core/engine_state.h"
#include "core/settings.h"
#include "engine/lens_flares.h"
#include "engine/pipeline.h"
#include "engine/scene.h"
#include "engine/texture_script.h"
#include "engine/track.h"
#include "fuzz_support.h"
#include "image/fog_table.h"
#include "runtime/engine_init.h"

namespace {

constexpr size_t kTexels = 256 * 256;

uint8_t* pattern(size_t bytes) {
  auto* p = static_cast<uint8_t*>(std::malloc(bytes));
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return p;
}

void patternVpk(const char*, uint8_t** palette, uint8_t** pixels) {
  *palette = pattern(768);
  *pixels = pattern(kTexels);
}

void patternPcx(const char*, uint8_t** pixels, uint8_t** palette, int* width, int* height) {
  if (!*palette) *palette = pattern(768);
  *pixels = pattern(kTexels);
  *width = 256;
  *height = 256;
}

std::string textureScript() {
  std::string s = "VERSION 13\nFRAME_RATE 1\nFOG YES FOG_DISTANCE 4000 FOG_COLOR 20 30 40\n";
  s += "COMPRESSION 1 DIRECTORY pictures/\n";
  const char* materials[] = {"RENDER_TYPE 1 COLOR 200 100 50", "RENDER_TYPE 2 FILE a", "RENDER_TYPE 3 FILE b",
                             "RENDER_TYPE 8 FILE c FILE d",   "RENDER_TYPE 5 FILE e", "RENDER_TYPE 0",
                             "RENDER_TYPE 12 FILE f FILE g",  "RENDER_TYPE 4 FILE h"};
  for (const char* m : materials) s += std::string("MATERIAL ") + m + "\n";
  s += "LENS_TEXTURE la LENS_TEXTURE lb\n";
  for (int i = 0; i < 8; ++i) {
    s += "OMNI_LIGHT FUNCTION ON RADIUS1 40 RADIUS2 10 SCALE_X 1 SCALE_Y 1.5 NBR_FRAME 3 LENS_MAP " +
         std::to_string(i % 3) + " 1 2 SPEED 2\n";
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  static const bool ready = [] {
    const std::string script = textureScript();
    fuzz::writeInput("scene.tex", reinterpret_cast<const uint8_t*>(script.data()), script.size());
    engineInit();
    return true;
  }();
  (void)ready;
  setTexturePictureReaders({patternVpk, patternPcx, buildFogTable});
  fuzz::writeInput("scene.3ds", data, size);
  setSceneFiles("scene.3ds", "scene.tex");
  copyName(trackFileName, kNoTrackName);

  Scene scene{};
  bool loaded = false;
  fuzz::runReader([&] {
    sceneLoad(scene, "scene.3ds");
    loaded = true;
  });
  if (!loaded) return 0;
  const int32_t frames[] = {0, scene.nbrframe / 2, scene.nbrframe - 1};
  for (int camera = 0; camera < scene.nbrcamera && camera < 2; ++camera) {
    for (int32_t frame : frames) {
      if (frame < 0 || frame >= scene.nbrframe) continue;
      currentFrame = frame;
      cameraIndex = camera;
      stepLensFlares(frame);
      renderSceneFrame();
    }
  }
  sceneRelease(scene);
  currentScene = nullptr;
  return 0;
}
