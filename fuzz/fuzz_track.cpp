// Precalculated visibility tracks. The scene takes its object and frame counts from the
// track's own header when they are small (so whole tracks load and their flags are
// checked), else three objects and forty frames.
#include <zlib.h>

#include <cstdlib>

#include "engine/scene.h"
#include "engine/track.h"
#include "fuzz_support.h"

namespace {

// The two header words of the decompressed track, or 0 and 0.
void readHeader(int32_t& objects, int32_t& frames) {
  objects = frames = 0;
  gzFile file = gzopen("track.vpk", "rb");
  if (!file) return;
  uint8_t header[8];
  if (gzread(file, header, sizeof header) == static_cast<int>(sizeof header)) {
    objects = static_cast<int32_t>(header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24);
    frames = static_cast<int32_t>(header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24);
  }
  gzclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("track.vpk", data, size);
  int32_t objects = 0;
  int32_t frames = 0;
  readHeader(objects, frames);
  if (objects < 1 || objects > 64 || frames < 1 || frames > 4096) {
    objects = 3;
    frames = 40;
  }
  Scene scene{};
  scene.nbrobj = objects;
  scene.object = static_cast<SceneObject*>(std::calloc(static_cast<size_t>(objects), sizeof(SceneObject)));
  scene.nbrframe = frames;
  currentScene = &scene;
  fuzz::runReader([&] { vrk_loadTrack("track.vpk", int64_t{objects} * frames * 4 + 8); });
  freeSceneArrays(scene);
  currentScene = nullptr;
  return 0;
}
