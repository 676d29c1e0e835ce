// The cquche scene: a head over the flowing displacement-map background, darkened and
// flickering, a jittered ghost copy on the beats and the "design" picture added twice.
// The background switches to its third map when the music reaches position 3.
#include "parts/cquche_scene.h"

#include <cstdlib>

#include "core/engine_state.h"
#include "core/timer.h"
#include "effects/displacement.h"
#include "effects/random.h"
#include "engine/pipeline.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "raster/rasterize.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {

CqucheSceneState cquchePart;

namespace {

constexpr int kSourcePixels = 256 * 256;
constexpr int kDesignPixels = kWidePixels;  // added as one run
constexpr int kDarkenBase = 16;           // background darkened at 16 to 23
constexpr int kDarkenSpread = 8;
constexpr int kGhostShift = 32;           // ghost centre moves by -16 to 15 pixels
constexpr float kDebugScale = 500.0f;     // fixed projection of the debug pass
constexpr float kDebugFieldOfView = 1.7453293f;
constexpr int kEndPosition = 4;
constexpr uint32_t kSecondMapsPosition = 3;

void drawBackground() {
  if (cquchePart.cquchePhase2 == 0) {
    const Layer layers[] = {{cquchePart.tete_table1, layerOffsetX[0], layerOffsetY[0]},
                            {cquchePart.tete_table2, layerOffsetX[1], layerOffsetY[1]},
                            {cquchePart.tete_table2, layerOffsetX[2], layerOffsetY[2]},
                            {cquchePart.tete_table1, layerOffsetX[3], layerOffsetY[3]}};
    drawLayers(layers, 4, cquchePart.cqucheLayerPhase, cquchePart.cqucheSource, backBuffer);
  } else {
    const Layer layers[] = {{cquchePart.tete_table3, layerOffsetX[0], layerOffsetY[0]},
                            {cquchePart.tete_table3, layerOffsetX[1], layerOffsetY[1]},
                            {cquchePart.tete_table3, layerOffsetX[2], layerOffsetY[2]}};
    drawLayers(layers, 3, cquchePart.cqucheLayerPhase, cquchePart.cqucheSource, backBuffer);
  }
}

// "design" added as one run from (column, row): the column offset carries into the next row.
void addDesign() {
  const int column = rand() % 4;
  const int row = 10 + rand() % 16;
  screenAdditiveRun(static_cast<size_t>(row * layerWidth() + column), cquchePart.cqucheDesign, kDesignPixels);
}

bool meshVisible(const Scene& scene, const Mesh& mesh) {
  return scene.trackLoaded != 1 || scene.precaBuffer[mesh.object][currentFrame] != 0;
}

float nonZero(float z) { return z == 0.0f ? 1.0f : z; }

void freeBuffers() {
  freeBuffer(cquchePart.tete_table1);
  freeBuffer(cquchePart.tete_table2);
  freeBuffer(cquchePart.tete_table3);
  freeBuffer(cquchePart.cqucheSource);
  freeBuffer(cquchePart.cqucheDesign);
}

}  // namespace

void cqucheTick() { advanceOscillators(cquchePart.cqucheLayerPhase); }

bool cqucheGhostRow(uint32_t row) { return row % 3 == 0 || row % 5 == 0; }

void cqucheGhostPass() {
  const int keptX = truncToIntSaturating(centerX);
  const int keptY = truncToIntSaturating(centerY);
  // The shift in 320x240 pixels, as large as the frame in the remaster mode.
  centerX = centerX + static_cast<float>((rand() % kGhostShift - kGhostShift / 2) * boundScale());
  centerY = centerY + static_cast<float>((rand() % kGhostShift - kGhostShift / 2) * boundScale());
  objectTransform();
  cameraTransform();
  projectScene();
  rasterizeScene();
  centerX = static_cast<float>(keptX);
  centerY = static_cast<float>(keptY);
}

void cqucheDebugPass() {
  const float keptX = centerX;
  const float keptY = centerY;
  forcedRenderType = RENDER_WIRE;
  forceRenderType = 1;
  objectTransform();
  cameraTransform();
  Scene& scene = *currentScene;
  fieldOfView = kDebugFieldOfView;
  const float focal = kDebugScale * static_cast<float>(boundScale());  // pixels: the frame's scale
  for (int32_t m = 0; m < scene.nbrmesh; ++m) {
    Mesh& mesh = scene.mesh[m];
    if (!meshVisible(scene, mesh)) continue;
    for (int32_t i = 0; i < mesh.nbrvertex; ++i) {
      Vertex& vertex = mesh.vertex[i];
      const float z = nonZero(vertex.view[2]);
      vertex.sx = centerX + vertex.view[0] * focal / z;
      vertex.sy = centerY + vertex.view[1] * focal / z;
    }
  }
  for (int32_t i = 0; i < scene.nbromni; ++i) {
    OmniLight& light = scene.omniLight[i];
    const float z = nonZero(light.view[2]);
    light.sx = centerX + light.view[0] * focal / z;
    light.sy = centerY + light.view[1] * focal / z;
  }
  rasterizeScene();
  centerX = keptX;
  centerY = keptY;
  forceRenderType = 0;
}

void loadCqucheScene() {
  cquchePart.cqucheSource = loadPicture15("datas\\bizarmap.vpk", kSourcePixels);
  cquchePart.cqucheDesign = loadPicture15("datas\\design.vpk", kDesignPixels);
  loadScenePart(cquchePart.cqucheScene, "scenes\\cquche\\cquche.3ds", "scenes\\cquche\\cquche.tex", "NONE");
  cquchePart.tete_table1 = buildDisplacementMap("datas\\bizarx1.vpk", "datas\\bizary1.vpk", "tete_table1");
  cquchePart.tete_table2 = buildDisplacementMap("datas\\bizarx2.vpk", "datas\\bizary2.vpk", "tete_table2");
  cquchePart.tete_table3 = buildDisplacementMap("datas\\x4.vpk", "datas\\y4.vpk", "tete_table3");
}

namespace {

bool cqucheEnded() { return musicPosition >= kEndPosition; }

void computeCqucheOffsets() { computeOffsets(kHeadAmplitudes); }

// The background: the third map from music position 3 on.
void drawCqucheBackground() {
  if (musicPosition == kSecondMapsPosition) cquchePart.cquchePhase2 = 1;
  drawScreenLayer(drawBackground);
}

void darkenBackground() { darkenPixels(backBuffer, screenWidth * screenHeight, kDarkenBase + rand() % kDarkenSpread); }

// The ghost on its rows, the wireframe debug pass while Q is held and "design" twice.
void addCqucheOverlays() {
  forceRenderType = 0;
  if (cqucheGhostRow(musicRow)) cqucheGhostPass();
  if (keyState[kKeyQ]) cqucheDebugPass();
  addDesign();
  addDesign();
}

}  // namespace

void runCqucheScene() {
  startScenePart(cquchePart.cqucheScene, {.hook = cqucheTick});
  runSceneLoop(cquchePart.cqucheScene, {.endedBeforeFrame = cqucheEnded,
                                        .beforeClear = computeCqucheOffsets,
                                        .afterClear = drawCqucheBackground,
                                        .beforeScene = darkenBackground,
                                        .drawAdditions = addCqucheOverlays});
}

void freeCqucheScene() {
  sceneRelease(cquchePart.cqucheScene);
  freeBuffers();
}

void resetCqucheScene() {
  freeSceneArrays(cquchePart.cqucheScene);
  freeBuffers();
  cquchePart = CqucheSceneState{};
}

}  // namespace vrk
