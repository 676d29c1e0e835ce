// Helpers shared by the show's parts and the frame loop of the scene parts.
#include "parts/part_framework.h"

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/settings.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

uint16_t* loadPicture15(const char* fileName, int pixels) {
  uint16_t* picture = nullptr;
  vrk_loadPackedRaw_15bpp(&picture, fileName, static_cast<size_t>(pixels) * 2);
  return picture;
}

uint16_t* allocatePicture15(const char* failure, bool cleared) {
  void* picture =
      cleared ? std::calloc(kScreenPixels, sizeof(uint16_t)) : std::malloc(kScreenPixels * sizeof(uint16_t));
  if (!picture) fatalError(failure);
  return static_cast<uint16_t*>(picture);
}

uint8_t* allocatePicture32(const char* failure) {
  auto* picture = static_cast<uint8_t*>(std::malloc(kPicture32Bytes));
  if (!picture) fatalError(failure);
  return picture;
}

void finishFrame() {
  applyFades();
  waitRetrace();
  presentFrame();
}

void loadScenePart(Scene& scene, const char* sceneFile, const char* textureScript, const char* trackFile) {
  setSceneFiles(sceneFile, textureScript);
  copyName(trackFileName, trackFile);
  sceneLoad(scene, sceneFileName);
}

void releaseScenePart(Scene& scene) {
  tickHook = emptyTickHook;
  sceneRelease(scene);
}

int32_t wrapSceneFrame(const Scene& scene, int32_t frame) {
  if (frame < 0) frame = scene.nbrframe - 1;
  if (frame >= scene.nbrframe) frame = 0;
  return frame < 0 ? 0 : frame;
}

int32_t frameFromTimer(const Scene& scene) { return wrapSceneFrame(scene, timerFrame); }

void startScenePart(Scene& scene, const SceneOpening& opening) {
  currentScene = &scene;
  timerFrame = opening.startFrame;
  currentFrame = 0;
  tickHook = opening.hook;
  if (opening.fade) opening.fade(opening.fadeSpeed);
  if (opening.fog) {
    fogDistance = opening.fog->distance;
    setFogColor(opening.fog->red, opening.fog->green, opening.fog->blue);
  }
}

namespace {

// One frame after the tests before it; false when a test ends the loop.
bool drawSceneFrame(const Scene& scene, const SceneFrameSteps& steps) {
  // In the remaster mode the whole frame is drawn into the large target.
  const RemasterFrame frame;
  if (steps.beforeClear) steps.beforeClear();
  if (steps.clearsViewport) clearViewport();
  if (steps.afterClear) steps.afterClear();
  pollMusicStatus();
  if (steps.endedAfterPoll && steps.endedAfterPoll()) return false;
  currentFrame = steps.sceneFrame ? steps.sceneFrame() : frameFromTimer(scene);
  if (steps.beforeScene) steps.beforeScene();
  if (steps.drawScene) {
    steps.drawScene();
  } else {
    renderSceneFrame();
  }
  if (steps.debugOverlay == DebugOverlayAt::BeforeAdditions && backspaceHeld()) drawDebugOverlay();
  if (steps.drawAdditions) steps.drawAdditions();
  if (steps.endsBeforePresent && steps.endsBeforePresent()) return false;
  applyFades();
  if (steps.debugOverlay == DebugOverlayAt::AfterFades && backspaceHeld()) drawDebugOverlay();
  waitRetrace();
  presentFrame();
  return true;
}

}  // namespace

void runSceneLoop(const Scene& scene, const SceneFrameSteps& steps) {
  while (!escapeHeld() && !(steps.endedBeforeFrame && steps.endedBeforeFrame())) {
    if (!drawSceneFrame(scene, steps)) return;
  }
}

}  // namespace vrk
