// Helpers shared by the show's parts.
#include "parts/part_framework.h"

#include "core/engine_state.h"
#include "core/settings.h"
#include "platform/retrace.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

void loadScenePart(Scene& scene, const char* sceneFile, const char* textureScript, const char* trackFile) {
  setSceneFiles(sceneFile, textureScript);
  copyName(trackFileName, trackFile);
  sceneLoad(scene, sceneFileName);
}

int32_t frameFromTimer(const Scene& scene) {
  int32_t frame = timerFrame;
  if (frame < 0) frame = scene.nbrframe - 1;
  if (frame >= scene.nbrframe) frame = 0;
  return frame < 0 ? 0 : frame;
}

void startScenePart(Scene& scene, int32_t startFrame, void (*hook)()) {
  currentScene = &scene;
  timerFrame = startFrame;
  currentFrame = 0;
  tickHook = hook;
}

bool fadeRunning(int channel) { return fadeChannels[channel - 1].running != 0; }

void finishFrame() {
  applyFades();
  waitRetrace();
  presentFrame();
}

}  // namespace vrk
