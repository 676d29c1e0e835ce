// Precalculated visibility tracks for a scene of three objects and forty frames.
#include <cstdlib>

#include "engine/scene.h"
#include "engine/track.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  constexpr int kObjects = 3;
  constexpr int kFrames = 40;
  fuzz::prepareProcess();
  fuzz::writeInput("track.vpk", data, size);
  Scene scene{};
  scene.nbrobj = kObjects;
  scene.object = static_cast<SceneObject*>(std::calloc(kObjects, sizeof(SceneObject)));
  scene.nbrframe = kFrames;
  currentScene = &scene;
  fuzz::runReader([] { vrk_loadTrack("track.vpk", int64_t{kObjects} * kFrames * 4 + 8); });
  freeSceneArrays(scene);
  currentScene = nullptr;
  return 0;
}
