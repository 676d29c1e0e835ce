// The tunnel and its light scene. The part's data stays allocated until the program ends.
#include "parts/tunnel.h"

#include <cstdlib>
#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

TunnelState tunnelPart;

namespace {

constexpr uint32_t kFirstFadePosition = 20;
constexpr uint32_t kSecondFadePosition = 21;
constexpr uint32_t kScenePosition = 22;
constexpr uint32_t kEndPosition = 26;
constexpr int32_t kTicksPerTexture = 20;  // the tunnel texture animates every 20 ticks
constexpr int kShownNoiseFrames = 4;      // the fifth noise frame is made but never shown
constexpr float kUnfogged = 512000.0f;

// The doll band added at the right edge, twice.
constexpr int kPoupeeY = 27, kPoupeeWidth = 162, kPoupeeHeightShown = 170, kPoupeeTargetX = 158, kPoupeeTargetY = 70;

// Five frames of static for the run: each a fresh noise picture of random odds.
void makeNoiseFrames() {
  constexpr size_t kFrameBytes = kTunnelNoisePixels * sizeof(uint16_t);
  // A scratch picture the noise is made for; the noise itself is taken from noisePixels.
  auto* nbuffer = static_cast<uint16_t*>(std::malloc(kFrameBytes));
  if (!nbuffer) fatalError("malloc failure - nbuffer\n");
  std::memset(nbuffer, 0, kFrameBytes);
  const size_t noiseBytesShown = static_cast<size_t>(screenWidth) * screenHeight * sizeof(uint16_t);
  const size_t copied = noiseBytesShown < kFrameBytes ? noiseBytesShown : kFrameBytes;
  for (int frame = 0; frame < kTunnelNoiseFrames; ++frame) {
    const int speckOdds = 2 + rand() % 5;
    const int rowOdds = 3 + rand() % 3;
    addNoise(rowOdds, speckOdds);
    std::memcpy(tunnelPart.noiseBuffer + static_cast<size_t>(frame) * kTunnelNoisePixels, noisePixels, copied);
  }
  std::free(nbuffer);
}

bool tunnelEnded() { return musicPosition >= kEndPosition; }

// The tunnel over the whole screen, at the scene frame of the frame before.
void drawTunnelLayer() {
  const uint32_t ticks = static_cast<uint32_t>(tickCount);
  renderTunnel(currentFrame / 2, static_cast<int>((ticks / kTicksPerTexture) % kTunnelTextureFrames));
}

// The tunnel is a 320x240 layer: enlarged under the scene in the remaster mode.
void drawTunnel() { drawScreenLayer(drawTunnelLayer); }

// The light scene runs on the part's own counter, wrapped as the scene loop wraps timerFrame.
int32_t lightSceneFrame() { return wrapSceneFrame(tunnelPart.lightScene, tunnelPart.tunnelCounter); }

void drawLightScene() {
  if (tunnelPart.tunnelSceneOn) renderSceneFrame();
}

void addPoupee(int x) {
  screenAdditiveBlit(tunnelPart.tunnelPoupee, kScreenWidth, x, kPoupeeTargetY, 0, kPoupeeY, kPoupeeWidth,
                     kPoupeeHeightShown);
}

// Static on one frame in three, and the doll band twice.
void addNoiseAndPoupee() {
  if (rand() % 3 == 0) {
    const uint16_t* frame =
        tunnelPart.noiseBuffer +
        static_cast<size_t>(static_cast<uint32_t>(tickCount) % kShownNoiseFrames) * kTunnelNoisePixels;
    screenAdditiveRun(0, frame, kTunnelNoisePixels);
  }
  addPoupee(kPoupeeTargetX);
  addPoupee(kPoupeeTargetX - rand() % 4);
}

}  // namespace

void tunnelTick() {
  tunnelPart.tunnelCounter += 1;
  if (musicPosition == kScenePosition && !tunnelPart.tunnelSceneOn) {
    tunnelPart.tunnelCounter = 0;
    tunnelPart.tunnelSceneOn = 1;
  }
  if (musicPosition == kFirstFadePosition && tunnelPart.tunnelFadeLatch == 0) {
    fadeInFromBlack(4);
    tunnelPart.tunnelFadeLatch = 1;
  }
  if (musicPosition == kSecondFadePosition && tunnelPart.tunnelFadeLatch == 1) {
    fadeInFromBlack(4);
    tunnelPart.tunnelFadeLatch = 2;
  }
}

void loadTunnel() {
  loadScenePart(tunnelPart.lightScene, "scenes\\env\\light4b.3ds", "scenes\\env\\light4b.tex", "NONE");

  constexpr size_t kNoiseBytes = static_cast<size_t>(kTunnelNoiseFrames) * kTunnelNoisePixels * sizeof(uint16_t);
  tunnelPart.noiseBuffer = static_cast<uint16_t*>(std::malloc(kNoiseBytes));
  if (!tunnelPart.noiseBuffer) fatalError("malloc failure - noiseBuffer\n");
  std::memset(tunnelPart.noiseBuffer, 0, kNoiseBytes);

  loadRawTexture(&tunnelTextures, kTunnelTextureFrames * kRawTextureBytes, "datas\\total.raw");
  makeNoiseFrames();
  tunnelColorTable = static_cast<uint16_t*>(std::malloc(kColorTableEntries * sizeof(uint16_t)));
  if (!tunnelColorTable) fatalError("malloc failure - clut tunnel\n");
  loadColorTable(tunnelColorTable, kColorTableEntries, "datas\\TUNNCLUT.DAT");
  loadTunnelPaths("datas\\tunnel.mvt", "datas\\tunnel.lgt");
  tunnelPart.tunnelPoupee = loadPicture15("datas\\poupee.vpk", kTunnelPoupeePixels);
}

void runTunnel() {
  startScenePart(tunnelPart.lightScene, {.hook = tunnelTick, .fade = fadeInFromBlack, .fadeSpeed = 4});
  lineIntensity = 0;
  fogDistance = kUnfogged;  // the fog colour stays as the parts before left it
  runSceneLoop(tunnelPart.lightScene, {.endedBeforeFrame = tunnelEnded,
                                       .clearsViewport = false,
                                       .afterClear = drawTunnel,
                                       .sceneFrame = lightSceneFrame,
                                       .drawScene = drawLightScene,
                                       .drawAdditions = addNoiseAndPoupee});
  centerX = 160.0f;
  centerY = 120.0f;
}

void resetTunnel() {
  freeSceneArrays(tunnelPart.lightScene);
  if (currentScene == &tunnelPart.lightScene) currentScene = nullptr;
  freeBuffer(tunnelPart.noiseBuffer);
  freeBuffer(tunnelPart.tunnelPoupee);
  freeBuffer(tunnelTextures);
  freeBuffer(tunnelColorTable);
  freeBuffer(tunnelCamera);
  freeBuffer(tunnelLights);
  tunnelRecordCount = tunnelCameraCount = tunnelLightCount = 0;
  tunnelPart = TunnelState{};
}

}  // namespace vrk
