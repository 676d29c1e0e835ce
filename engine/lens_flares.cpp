// Frame-rate factor and lens-flare blocks of the texture script, and the flare cycle step.
#include "engine/lens_flares.h"

#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/settings.h"
#include "engine/scene.h"
#include "engine/texture_script.h"

namespace vrk {

namespace {
// Longer cycles are refused as an allocation failure, at once and on any machine: no
// script holds that many values, and a damaged count would otherwise ask for gigabytes.
constexpr int kMaxLensFrames = 1 << 20;
}  // namespace

int vrk_getFrameRate(const char* scriptName) {
  ScriptReader script;
  if (!script.open(scriptName)) {
    fatalErrorf("fopen failure - unable to open %s in vrk_getFrameRate in scntools\n", scriptName);
  }
  int rate = 1;
  script.findKeyword("FRAME_RATE");
  script.readInt(rate);
  return rate;
}

void vrk_lensTools_searchString(ScriptReader& script, std::string_view keyword) {
  script.findKeyword(keyword, KeywordFailure::LensFlares);
}

void vrk_readAndModifyLensFlares() {
  Scene& s = *currentScene;
  ScriptReader script;
  if (!script.open(textureScriptName)) {
    fatalErrorf("fopen failure - unable to open file : %s\n", textureScriptName);
  }
  const int base = script.countTokens("FILE");
  script.rewind();
  for (int32_t i = 0; i < s.nbromni; ++i) {
    OmniLight& light = s.omniLight[i];
    vrk_lensTools_searchString(script, "OMNI_LIGHT");
    vrk_lensTools_searchString(script, "FUNCTION");
    light.active = script.readWord() == "NOT_USED" ? 0 : 1;
    vrk_lensTools_searchString(script, "RADIUS1");
    script.readFloat(light.radius1);
    vrk_lensTools_searchString(script, "RADIUS2");
    script.readFloat(light.radius2);
    vrk_lensTools_searchString(script, "SCALE_X");
    script.readFloat(light.scaleX);
    vrk_lensTools_searchString(script, "SCALE_Y");
    script.readFloat(light.scaleY);
    vrk_lensTools_searchString(script, "NBR_FRAME");
    int frames = 0;
    script.readInt(frames);
    // An empty cycle has nothing to show.
    if (frames < 1) fatalErrorf("NBR_FRAME %d de la lumiere %d : il faut au moins une image\n", frames, i);
    std::free(light.frame);
    light.nbrLensFrame = 0;
    light.frame = nullptr;
    if (frames <= kMaxLensFrames) {
      light.frame = static_cast<int32_t*>(std::calloc(static_cast<size_t>(frames), sizeof(int32_t)));
    }
    if (!light.frame) fatalErrorf("malloc failure - S.omniLight[%d].frame in vrk_readAndModifyLensFlares\n", i);
    light.nbrLensFrame = frames;
    vrk_lensTools_searchString(script, "LENS_MAP");
    for (int f = 0; f < frames; ++f) {
      int value = 0;
      script.readInt(value);
      int32_t slot = base + value;
      // A drawn flare shows a loaded picture: values up to the number of lens pictures
      // are accepted, as the texture reader accepts them.
      if (light.active) {
        if (value > s.nbrLensPicture || slot < 0) {
          fatalErrorf("LENS_MAP %d de la lumiere %d ne designe aucune texture chargee\n", value, i);
        }
        slot = lastLensPictureAtMost(s, slot);
      }
      light.frame[f] = slot;
    }
    vrk_lensTools_searchString(script, "SPEED");
    int speed = 0;
    script.readInt(speed);
    // The cycle steps when the tick count is a multiple of SPEED.
    if (speed < 1) fatalErrorf("SPEED %d de la lumiere %d : il faut au moins 1\n", speed, i);
    light.speed = speed;
    light.frameIndex = 0;
  }
}

void stepLensFlares(int32_t tick) {
  Scene* s = currentScene;
  if (!s) return;
  for (int32_t i = 0; i < s->nbromni; ++i) {
    OmniLight& light = s->omniLight[i];
    if (light.speed < 1 || light.nbrLensFrame < 1 || !light.frame) continue;
    if (tick % light.speed != 0) continue;
    light.lensMap = light.frame[light.frameIndex];
    light.frameIndex += 1;
    if (light.frameIndex >= light.nbrLensFrame) light.frameIndex = 0;
  }
}

}  // namespace vrk
