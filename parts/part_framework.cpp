// Helpers shared by the show's parts and the frame loop of the scene parts.
#include "parts/part_framework.h"

#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/settings.h"
#include "effects/random.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "platform/platform.h"
#include "platform/retrace.h"
#include "platform/smooth_motion.h"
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

void FrameMemory::keep(void* data, size_t bytes) {
  const auto* from = static_cast<const unsigned char*>(data);
  regions_.push_back({data, std::vector<unsigned char>(from, from + bytes)});
}

void FrameMemory::restore() const {
  for (const Region& region : regions_) std::memcpy(region.data, region.bytes.data(), region.bytes.size());
}

namespace {

// How one frame of the loop ends: shown at its tick, or held as an in-between frame of
// the tick to come.
enum class FrameEnd { Present, HoldInBetween };

// One frame after the tests before it; false when a test ends the loop.
bool drawSceneFrame(const Scene& scene, const SceneFrameSteps& steps, FrameEnd end) {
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
  if (end == FrameEnd::HoldInBetween) {
    copyBackBufferToScreen();
    holdInBetweenFrame(screenPointer, screenWidth, screenHeight);
    return true;
  }
  waitRetrace();
  presentFrame();
  return true;
}

// The vertex order of the faces of the scene drawn: a two-sided face seen from behind is
// turned round for the frames after it.
void keepFaceOrder(const Scene& scene, FrameMemory& memory) {
  for (int32_t m = 0; m < scene.nbrmesh; ++m) {
    const Mesh& mesh = scene.mesh[m];
    if (mesh.nbrface > 0) memory.keep(mesh.face, sizeof(Face) * static_cast<size_t>(mesh.nbrface));
  }
}

// Smooth motion: the in-between frames of the tick to come, then its own frame at the
// first presentation time (or at the tick itself when none falls in it).
bool drawSmoothFrames(const Scene& scene, const SceneFrameSteps& steps) {
  float fractions[kMostPresentationsPerTick];
  const int count = presentationFractions(platformTicks() + 1, fractions, kMostPresentationsPerTick);
  if (count > 1) {
    FrameMemory memory;
    memory.keep(&randState, sizeof randState);
    memory.keep(&currentFrame, sizeof currentFrame);  // the tunnel's layer reads the frame before
    keepFaceOrder(scene, memory);
    if (steps.keepState) steps.keepState(memory);
    for (int i = 1; i < count; ++i) {
      frameFraction = fractions[i];
      const bool drawn = drawSceneFrame(scene, steps, FrameEnd::HoldInBetween);
      memory.restore();
      if (!drawn) {
        dropInBetweenFrames();
        break;
      }
    }
  }
  frameFraction = count > 0 ? fractions[0] : 0.0f;
  const bool drawn = drawSceneFrame(scene, steps, FrameEnd::Present);
  frameFraction = 0.0f;
  if (!drawn) dropInBetweenFrames();
  return drawn;
}

}  // namespace

void runSceneLoop(const Scene& scene, const SceneFrameSteps& steps) {
  while (!escapeHeld() && !(steps.endedBeforeFrame && steps.endedBeforeFrame())) {
    const bool drawn = smoothMotion() && !presentationSuspended() ? drawSmoothFrames(scene, steps)
                                                                  : drawSceneFrame(scene, steps, FrameEnd::Present);
    if (!drawn) return;
  }
}

}  // namespace vrk
