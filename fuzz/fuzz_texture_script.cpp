// The texture script of a scene with four materials and three omni lights: frame rate,
// fog, render types, texture slots, lens-flare pictures and cycles, then a few flare
// steps. Pictures come from stand-in readers (a blank picture whatever the name), so the
// script alone drives the run. After a load every slot a light can show must exist.
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "engine/lens_flares.h"
#include "engine/scene.h"
#include "engine/texture_script.h"
#include "fuzz_support.h"
#include "image/fog_table.h"

namespace {

constexpr int kMaterials = 4;
constexpr int kLights = 3;
constexpr size_t kTexels = 256 * 256;

uint8_t* blank(size_t bytes) { return static_cast<uint8_t*>(std::calloc(bytes, 1)); }

void blankVpk(const char*, uint8_t** palette, uint8_t** pixels) {
  *palette = blank(768);
  *pixels = blank(kTexels);
}

void blankPcx(const char*, uint8_t** pixels, uint8_t** palette, int* width, int* height) {
  if (!*palette) *palette = blank(768);
  *pixels = blank(kTexels);
  *width = 256;
  *height = 256;
}

bool showable(const vrk::Scene& s, int32_t slot) { return slot == -1 || (slot >= 0 && slot < s.nbrmaterial); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("scene.tex", data, size);
  setTexturePictureReaders({blankVpk, blankPcx, buildFogTable});
  copyName(textureScriptName, "scene.tex");

  Scene scene{};
  scene.nbrmaterial = kMaterials;
  scene.material = static_cast<Material*>(std::calloc(kMaterials, sizeof(Material)));
  scene.nbromni = kLights;
  scene.omniLight = static_cast<OmniLight*>(std::calloc(kLights, sizeof(OmniLight)));
  currentScene = &scene;
  fuzz::runReader([] { vrk_getFrameRate("scene.tex"); });
  bool loaded = false;
  fuzz::runReader([&] {
    vrk_readTextureScript("scene.tex");
    vrk_readAndModifyLensFlares();
    loaded = true;
  });
  if (loaded) {
    for (int tick = 0; tick < 64; ++tick) {
      stepLensFlares(tick);
      for (int i = 0; i < kLights; ++i) {
        const OmniLight& light = scene.omniLight[i];
        if (light.active) fuzz::require(showable(scene, light.lensMap), "flare picture slot");
      }
    }
  }
  freeSceneArrays(scene);
  currentScene = nullptr;
  return 0;
}
