// The sphere part.
#include "parts/sphere.h"

#include <cstdlib>
#include <cstring>

#include "core/engine_state.h"
#include "core/errors.h"
#include "effects/displacement.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

// The part's one instance; resetSphere frees its buffers and gives it a fresh value.
SphereState spherePart;

namespace {

constexpr uint32_t kEndPosition = 18;
constexpr uint32_t kBackgroundFirstRow = 1, kBackgroundLastRow = 15;
constexpr uint32_t kPictureFirstRow = 32, kPictureLastRow = 46;
// sphereJitterPicture picks a picture by record / 200, so each picture covers one 200-record
// window of the path.
constexpr int kRecordsPerPicture = 200;  // each picture covers records 1-199 of its window

// Background: the flowing displacement picture added over the whole frame.
void addBackground() {
  // All three layers sample sphere_table1, each with the offsets of layer 0, 1 or 3 that
  // computeOffsets set earlier in the same frame; they are drawn into sphereWork, which is then
  // added over the frame.
  const Layer layers[] = {
      {spherePart.sphere_table1, layerOffsetX[0], layerOffsetY[0]},
      {spherePart.sphere_table1, layerOffsetX[1], layerOffsetY[1]},
      {spherePart.sphere_table1, layerOffsetX[3], layerOffsetY[3]},
  };
  drawLayers(layers, 3, spherePart.spherePhase, spherePart.sphereBouleMap, spherePart.sphereWork);
  additiveSpan(backBuffer, spherePart.sphereWork, kSpherePicturePixels);
}

void addJitteredPicture() {
  const uint16_t* picture = sphereJitterPicture(currentFrame);
  if (!picture) return;
  // A fresh source shift each frame, 0 to 3 columns and 0 or 1 row, makes the picture shake.
  const int column = rand() % 4;
  const int row = rand() % 2;
  additiveSpan(backBuffer, picture + row * kScreenWidth + column, kSphereJitterPixels);
}

// computeOffsets runs before addBackground reads the layer offsets, and pollMusicStatus runs
// before the row tests so they see this frame's row. The frame is then darkened by 28 to 31.
void drawSphereFrame() {
  computeOffsets(kSphereAmplitudes);
  pollMusicStatus();
  renderSphere(spherePart.sphereRecord);
  if (musicRow >= kBackgroundFirstRow && musicRow <= kBackgroundLastRow) addBackground();
  if (musicRow >= kPictureFirstRow && musicRow <= kPictureLastRow) addJitteredPicture();
  darkenPixels(backBuffer, screenWidth * screenHeight, 28 + rand() % 4);
  if (backspaceHeld()) drawDebugOverlay();
  presentFrame();
}

}  // namespace

// The record moves on every second tick and wraps to 0 at sphereRecordCount: with 600 records, 599
// becomes 0. currentFrame follows it for the jittered picture.
void sphereTick() {
  if (tickCount % 2 == 0) {
    spherePart.sphereRecord += 1;
    if (spherePart.sphereRecord >= sphereRecordCount) spherePart.sphereRecord = 0;
  }
  currentFrame = spherePart.sphereRecord;
  advanceOscillators(spherePart.spherePhase);
}

const uint16_t* sphereJitterPicture(int32_t record) {
  // Records 1-199 give sphereBack1, 201-399 sphereBack4 and 401-599 sphereBack2; 0, 200, 400 and
  // anything from 600 up give no picture.
  if (record <= 0 || record >= 3 * kRecordsPerPicture || record % kRecordsPerPicture == 0) return nullptr;
  switch (record / kRecordsPerPicture) {
    case 0:
      return spherePart.sphereBack1;
    case 1:
      return spherePart.sphereBack4;
    default:
      return spherePart.sphereBack2;
  }
}

void loadSphere() {
  spherePart.sphereWork = allocatePicture15("malloc failure - sphereWork\n", false);
  spherePart.sphereBack2 = loadPicture15("datas\\sphbck2.vpk", kSpherePicturePixels);
  spherePart.sphereBack4 = loadPicture15("datas\\sphbck4.vpk", kSpherePicturePixels);
  spherePart.sphereBack1 = loadPicture15("datas\\sphbck1.vpk", kSpherePicturePixels);
  loadRawTexture(&sphereTexture, kRawTextureBytes, "datas\\nasty.raw");
  sphereColorTable = static_cast<uint16_t*>(std::malloc(kColorTableEntries * sizeof(uint16_t)));
  // A failed allocation stops through fatalError before the table is filled.
  if (!sphereColorTable) fatalError("malloc failure - clut sphere\n");
  loadColorTable(sphereColorTable, kColorTableEntries, "datas\\nasty.DAT");
  loadSpherePath("datas\\sphere.mvt");
  spherePart.sphere_table1 = buildDisplacementMap("datas\\x8.vpk", "datas\\y8.vpk", "sphere_table1");
  spherePart.sphereBouleMap = loadPicture15("datas\\boulemap.vpk", kSphereSourcePixels);
}

void runSphere() {
  tickHook = sphereTick;
  fadeInFromBlack(4);  // runs its steps, but this part never applies the fades
  timerFrame = 0;
  // The loop ends on Escape or at music position 18; the position it tests is the one polled in
  // the frame before.
  currentFrame = 0;
  while (!escapeHeld() && musicPosition < kEndPosition) drawSphereFrame();
}

void freeSphere() {
  // The hook goes back to emptyTickHook first, so sphereTick stops moving the record once the
  // part's buffers are freed.
  tickHook = emptyTickHook;
  freeBuffer(sphereTexture);
  freeBuffer(sphereColorTable);
  freeBuffer(sphereCamera);
  sphereRecordCount = 0;
  freeBuffer(spherePart.sphereBack2);
  freeBuffer(spherePart.sphereBack4);
  freeBuffer(spherePart.sphereBack1);
  freeBuffer(spherePart.sphereWork);
  freeBuffer(spherePart.sphere_table1);
  freeBuffer(spherePart.sphereBouleMap);
}

void resetSphere() {
  freeSphere();
  spherePart = SphereState{};
}

}  // namespace vrk
