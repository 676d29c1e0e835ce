// The sector mode: precalculation of the visibility track of a scene by drawing every
// frame twice, once as the show would and once with each face in its object's index.
#include "program/sector_mode.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/console.h"
#include "core/dosfile.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/timer.h"
#include "engine/pipeline.h"
#include "program/show.h"
#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/raster_state.h"
#include "raster/rasterize.h"
#include "runtime/debug_overlay.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

// Scene record of the sector run. sectorMode sets it to a fresh Scene before loading and releases
// it when the run ends.
Scene sectorScene{};
// One row pointer per object. Each row holds one 32-bit flag per frame, made with calloc and freed
// only through freeSectorTable.
int32_t** sectorPrecaBuffer = nullptr;

namespace {

// Counts only the rows already allocated, so freeSectorTable can free a table left half built by a
// failed allocation.
int32_t sectorRows = 0;  // rows of sectorPrecaBuffer

void freeSectorTable() {
  if (sectorPrecaBuffer) {
    for (int32_t i = 0; i < sectorRows; ++i) std::free(sectorPrecaBuffer[i]);
  }
  std::free(sectorPrecaBuffer);
  sectorPrecaBuffer = nullptr;
  sectorRows = 0;
}

// nbrobj rows of nbrframe flags, every flag 0.
void allocateSectorTable(const Scene& s) {
  // Any earlier table is freed first, so a second run starts from zeroed flags.
  freeSectorTable();
  // Zero or negative counts still give calloc a size of at least one. With nbrobj 0, no row is
  // allocated and markVisible never writes.
  const size_t rows = s.nbrobj > 0 ? static_cast<size_t>(s.nbrobj) : 1;
  const size_t frames = s.nbrframe > 0 ? static_cast<size_t>(s.nbrframe) : 1;
  sectorPrecaBuffer = static_cast<int32_t**>(std::calloc(rows, sizeof(int32_t*)));
  if (!sectorPrecaBuffer) fatalError("malloc failure - precaBuffer\n");
  for (int32_t i = 0; i < s.nbrobj; ++i) {
    sectorPrecaBuffer[i] = static_cast<int32_t*>(std::calloc(frames, sizeof(int32_t)));
    if (!sectorPrecaBuffer[i]) fatalError("malloc failure - precaBuffer\n");
    // Raised after each row succeeds, so a fatal error on row i leaves exactly i rows to free.
    sectorRows = i + 1;
  }
}

// Faces of these types are never drawn in the identity pass, so they cannot hide the faces behind
// them in the read-back. Their objects are marked visible instead.
bool isTransparentType(int32_t type) {
  switch (type) {
    case RENDER_TEXTURE_ADD:
    case RENDER_TEXTURE_PERSPECTIVE_ADD:
    case RENDER_ENVMAP_ADD:
    case RENDER_TEXTURE_MASK:
    case RENDER_TEXTURE_PERSPECTIVE_MASK:
      return true;
    default:
      return false;
  }
}

// Both indexes are range-checked, so an object number or a frame outside the table is ignored.
void markVisible(const Scene& s, int32_t** flags, int32_t object) {
  if (object >= 0 && object < s.nbrobj && currentFrame >= 0 && currentFrame < s.nbrframe) {
    flags[object][currentFrame] = 1;
  }
}

// Appends four bytes, least significant first: 258 (0x102) gives 02 01 00 00.
void putLe32(std::vector<uint8_t>& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes the header and the flags, object by object and frame by frame.
void writeSectorTrack(const Scene& s, int32_t** flags) {
  // The file is 8 header bytes and then nbrobj × nbrframe 4-byte flags. For 3 objects and 100
  // frames that is 8 + 1200 = 1208 bytes.
  std::FILE* file = openDosFile(kSectorTrackName, "wb");
  if (!file) fatalError("fopen failure - unable to create PRECA.TRK in sectorMode\n");
  std::vector<uint8_t> bytes;
  putLe32(bytes, s.nbrobj);
  putLe32(bytes, s.nbrframe);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  traceOut("nbrobj : %d\n", s.nbrobj);
  traceOut("nbrframe : %d\n", s.nbrframe);
  for (int32_t i = 0; i < s.nbrobj && written; ++i) {
    bytes.clear();
    for (int32_t j = 0; j < s.nbrframe; ++j) putLe32(bytes, flags[i][j]);
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  // A failed close counts as a failed write, and the error is raised only after the file is
  // closed.
  if (std::fclose(file) != 0) written = false;
  if (!written) fatalError("fwrite failure - PRECA.TRK in sectorMode\n");
}

// The projection centre is recomputed for the 160 × 100 window that readBackWindow reads.
void setSectorWindow() {
  viewXMin = 0.0f;
  viewXMax = static_cast<float>(kSectorWindowWidth);
  viewYMin = 0.0f;
  viewYMax = static_cast<float>(kSectorWindowHeight);
  updateProjectionCenter();
}

void playSectorFrames(Scene& s) {
  // Escape ends the run early. Frames never played keep flag 0, but the track is still written.
  while (!keyState[kKeyEscape] && currentFrame < s.nbrframe) {
    clearViewport();
    currentScene = &s;
    renderSceneFrame();
    drawIdentityPass(s, sectorPrecaBuffer);
    readBackWindow(s, sectorPrecaBuffer);
    drawSectorOverlay();
    applyFades();
    presentFrame();
    ++currentFrame;
  }
}

}  // namespace

void drawIdentityPass(Scene& s, int32_t** flags) {
  if (!s.bsortBuffer1) return;
  // Walks the sort entries from last to first, so later-drawn faces overwrite earlier ones and
  // each pixel keeps the index of the face drawn last.
  for (int32_t i = s.nbrsort - 1; i >= 0; --i) {
    SortItem* item = s.bsortBuffer1[i].item;
    if (!item || item->kind != kSortFace) continue;
    Face* face = faceOfSortItem(item);
    const int32_t object = s.mesh[face->meshIndex].object;
    // The object's index becomes the pixel colour that readBackWindow reads back.
    flatColor = static_cast<uint16_t>(object);
    if (isTransparentType(s.material[face->materialIndex].renderType)) {
      markVisible(s, flags, object);
      continue;
    }
    faceProc = nearClipUV;
    polygonProc = clipPolygonUV;
    triangleProc = fillFlatPreview;
    faceProc(face);
  }
}

void readBackWindow(const Scene& s, int32_t** flags) {
  if (!backBuffer) return;
  // Clamped to the screen, so a screen smaller than 160 × 100 is not read past its edges.
  const int width = kSectorWindowWidth < screenWidth ? kSectorWindowWidth : screenWidth;
  const int height = kSectorWindowHeight < screenHeight ? kSectorWindowHeight : screenHeight;
  // Only values below nbrobj count as objects, so the clear colour 0xFFFF is skipped. With no
  // objects, nothing is marked.
  const uint32_t objects = s.nbrobj > 0 ? static_cast<uint32_t>(s.nbrobj) : 0;
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = backBuffer + static_cast<size_t>(y) * screenWidth;
    for (int x = 0; x < width; ++x) {
      if (row[x] < objects) markVisible(s, flags, row[x]);
    }
  }
}

void sectorMode() {
  Scene& s = sectorScene;
  s = Scene{};
  // The load comes before the try, so a failure while loading leaves the record to the caller.
  sceneLoad(s, sceneFileName);
  try {
    traceOut("--- Scene loaded ---\n");
    // For example, a fogDistance of 1020 gives a fogScale of 0.25.
    fogScale = 255.0f / fogDistance;
    timerFrame = 0;
    currentFrame = 0;
    updateProjectionCenter();
    allocateSectorTable(s);
    backgroundColor = kSectorBackground;
    traceOut("--- PrecaBuffer allocated ---\n");
    setSectorWindow();
    playSectorFrames(s);
    traceOut("--- Animation played ---\n");
    writeSectorTrack(s, sectorPrecaBuffer);
  } catch (...) {
    // Releases the table and the scene, then rethrows the same exception for the caller's report.
    freeSectorTable();
    sceneRelease(s);
    throw;
  }
  freeSectorTable();
  sceneRelease(s);
}

void resetSectorState() {
  freeSectorTable();
  sectorScene = Scene{};
}

}  // namespace vrk
