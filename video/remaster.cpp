// The remaster render target, its binding around a scene part's frame, and the routines
// that place 320x240 layers into it.
#include "video/remaster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "video/framebuffer.h"
#include "video/pixel_kernels.h"

namespace vrk {
namespace {

// The screen values of one size.
struct ScreenValues {
  uint16_t* buffer = nullptr;
  int width = 0;
  int height = 0;
  float view[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // viewXMin, viewYMin, viewXMax, viewYMax
  float center[2] = {0.0f, 0.0f};
};

// Single state of the mode. layer keeps the 320x240 buffer pointer and values while the target
// stands in for them, and atBind lets unbinding tell which values the frame changed.
struct RemasterState {
  int scale = 1;
  // Storage of the target, resized only when its pixel count changes, so frames of one size reuse
  // one allocation and keep its last contents.
  std::vector<uint16_t> target;
  bool bound = false;
  ScreenValues layer;  // the 320x240 values kept while bound
  ScreenValues atBind; // the target's values as binding set them
};

RemasterState gRemaster;

// A snapshot of the global screen values, to be handed back later by install.
ScreenValues currentValues() {
  ScreenValues v;
  v.buffer = backBuffer;
  v.width = screenWidth;
  v.height = screenHeight;
  v.view[0] = viewXMin;
  v.view[1] = viewYMin;
  v.view[2] = viewXMax;
  v.view[3] = viewYMax;
  v.center[0] = centerX;
  v.center[1] = centerY;
  return v;
}

// Writes every screen value back at once, the buffer pointer included; the buffer is only pointed
// to, not taken over.
void install(const ScreenValues& v) {
  backBuffer = v.buffer;
  screenWidth = v.width;
  screenHeight = v.height;
  viewXMin = v.view[0];
  viewYMin = v.view[1];
  viewXMax = v.view[2];
  viewYMax = v.view[3];
  centerX = v.center[0];
  centerY = v.center[1];
}

// A value the bound frame left as binding set it keeps its 320x240 value exactly; one it
// changed comes back divided by the scale.
float carriedBack(float now, float atBind, float kept, int scale) {
  // The exact comparison lets untouched values come back without rounding. At scale 2 a viewXMax
  // of 320 binds as 640: left at 640 it returns 320 exactly, set to 600 it returns 300.
  return now == atBind ? kept : now / static_cast<float>(scale);
}

// Calls piece(row, column, first source pixel, pixels) for each row piece of a run of
// count pixels from offset in a width x height layer, the part past its end left out.
template <typename Piece>
void forEachRowPiece(int width, int height, size_t offset, int count, Piece piece) {
  // Width 320, height 240, offset 630, count 400 give end 1030 and three pieces: row 1 column 310
  // with 10 pixels (source 0), row 2 column 0 with 320 (source 10), and row 3 column 0 with 70
  // (source 330).
  if (width <= 0 || height <= 0 || count <= 0) return;
  // Clamped to the layer's pixel count, so a run past the last row is cut short.
  const size_t end = std::min(offset + static_cast<size_t>(count), static_cast<size_t>(width) * height);
  for (size_t i = offset; i < end;) {
    const int row = static_cast<int>(i / static_cast<size_t>(width));
    const int column = static_cast<int>(i % static_cast<size_t>(width));
    const int pixels = static_cast<int>(std::min(static_cast<size_t>(width - column), end - i));
    piece(row, column, static_cast<int>(i - offset), pixels);
    i += static_cast<size_t>(pixels);
  }
}

// pixels source pixels, each repeated scale times, into row.
void widen(uint16_t* row, const uint16_t* source, int pixels, int scale) {
  // At scale 1 there is nothing to repeat, so the source row is copied as it is.
  if (scale == 1) {
    std::memcpy(row, source, static_cast<size_t>(pixels) * 2);
    return;
  }
  for (int i = 0; i < pixels; ++i) {
    for (int k = 0; k < scale; ++k) *row++ = source[i];
  }
}

// One scratch row shared by every scaled additive run. It only grows, so the largest width ever
// asked for stays allocated.
std::vector<uint16_t>& widenedRow(size_t pixels) {
  static std::vector<uint16_t> row;
  if (row.size() < pixels) row.resize(pixels);
  return row;
}

}  // namespace

int remasterScale() { return gRemaster.scale; }

void setRemasterScale(int scale) {
  if (scale < 1 || scale > kMaxRemasterScale) fatalErrorf("remaster scale %d outside 1 to %d\n", scale, kMaxRemasterScale);
  // Unbinding first means the carried-back values are divided by the scale that bound them, not by
  // the new one.
  unbindRemasterTarget();
  gRemaster.scale = scale;
}

void resetRemaster() {
  unbindRemasterTarget();
  // Runs after the unbind has put the 320x240 buffer back, so replacing the state also frees the
  // target.
  gRemaster = RemasterState{};
}

bool remasterTargetBound() { return gRemaster.bound; }

int boundScale() { return gRemaster.bound ? gRemaster.scale : 1; }

void bindRemasterTarget() {
  // With no back buffer there are no 320x240 values to enlarge from; binding twice would save the
  // target's values as the layer's.
  if (gRemaster.scale == 1 || gRemaster.bound || !backBuffer) return;
  const int scale = gRemaster.scale;
  const float s = static_cast<float>(scale);
  gRemaster.layer = currentValues();
  ScreenValues big = gRemaster.layer;
  big.width = gRemaster.layer.width * scale;
  big.height = gRemaster.layer.height * scale;
  const size_t pixels = static_cast<size_t>(big.width) * static_cast<size_t>(big.height);
  if (gRemaster.target.size() != pixels) gRemaster.target.assign(pixels, 0);
  big.buffer = gRemaster.target.data();
  // The viewport and centre are scaled together, so at scale 3 a 320x240 viewport ends at 960x720
  // and the centre moves to 480, 360.
  for (float& v : big.view) v *= s;
  for (float& v : big.center) v *= s;
  install(big);
  // Kept so that unbinding can see what the frame changed.
  gRemaster.atBind = big;
  gRemaster.bound = true;
}

void unbindRemasterTarget() {
  if (!gRemaster.bound) return;
  const int scale = gRemaster.scale;
  // Only the viewport and centre are carried back; the buffer and sizes come from layer unchanged.
  const ScreenValues now = currentValues();
  ScreenValues back = gRemaster.layer;
  for (int i = 0; i < 4; ++i) back.view[i] = carriedBack(now.view[i], gRemaster.atBind.view[i], back.view[i], scale);
  for (int i = 0; i < 2; ++i) {
    back.center[i] = carriedBack(now.center[i], gRemaster.atBind.center[i], back.center[i], scale);
  }
  install(back);
  gRemaster.bound = false;
}

void drawScreenLayer(void (*draw)()) {
  if (!gRemaster.bound) {
    draw();
    return;
  }
  // Draws at 320x240 into the layer buffer, then binds again. The target is not reallocated,
  // because its size is the same. The whole target is then overwritten by the enlarged layer.
  unbindRemasterTarget();
  draw();
  bindRemasterTarget();
  if (!drawingSkipped) {
    enlargeLayer(backBuffer, gRemaster.layer.buffer, gRemaster.layer.width, gRemaster.layer.height, gRemaster.scale);
  }
}

int layerWidth() { return gRemaster.bound ? gRemaster.layer.width : screenWidth; }
int layerHeight() { return gRemaster.bound ? gRemaster.layer.height : screenHeight; }

void screenAdditiveRun(size_t offset, const uint16_t* source, int count) {
  if (!gRemaster.bound) {
    additiveSpan(backBuffer + offset, source, count);
    return;
  }
  if (drawingSkipped) return;
  // The layer width serves as the pitch, so offset stays a 320x240 position whatever the scale.
  additiveRunScaled(backBuffer, layerWidth(), layerHeight(), gRemaster.scale, offset, source, count);
}

void screenCopyRun(size_t offset, const uint16_t* source, int count) {
  if (!gRemaster.bound) {
    std::memcpy(backBuffer + offset, source, static_cast<size_t>(count) * 2);
    return;
  }
  copyRunScaled(backBuffer, layerWidth(), layerHeight(), gRemaster.scale, offset, source, count);
}

void screenAdditiveBlit(const uint16_t* source, int sourcePitch, int x, int y, int sourceX, int sourceY, int width,
                        int height) {
  if (!gRemaster.bound) {
    // The two heights are passed only because additiveBlit takes them.
    additiveBlit(backBuffer, source, screenWidth, sourcePitch, x, y, sourceX, sourceY, width, height, screenHeight, 0);
    return;
  }
  if (drawingSkipped) return;
  const int pitch = layerWidth();
  // Each source row becomes one run at (y + r) * pitch + x. With pitch 320, row 5 of a blit at x
  // 10 starts at offset 1610.
  for (int r = 0; r < height; ++r) {
    additiveRunScaled(backBuffer, pitch, layerHeight(), gRemaster.scale,
                      static_cast<size_t>(static_cast<ptrdiff_t>(y + r) * pitch + x),
                      source + static_cast<ptrdiff_t>(sourceY + r) * sourcePitch + sourceX, width);
  }
}

void enlargeLayer(uint16_t* target, const uint16_t* layer, int width, int height, int scale) {
  const size_t targetPitch = static_cast<size_t>(width) * scale;
  for (int y = 0; y < height; ++y) {
    // Layer row y lands on target row y * scale. At scale 2 and width 320 the pitch is 640, and
    // layer row 3 fills target rows 6 and 7.
    uint16_t* first = target + static_cast<size_t>(y) * scale * targetPitch;
    widen(first, layer + static_cast<size_t>(y) * width, width, scale);
    // The other rows of the block are copies of the widened first row, not widened again.
    for (int k = 1; k < scale; ++k) std::memcpy(first + k * targetPitch, first, targetPitch * 2);
  }
}

void additiveRunScaled(uint16_t* target, int width, int height, int scale, size_t offset, const uint16_t* source,
                       int count) {
  const size_t targetPitch = static_cast<size_t>(width) * scale;
  forEachRowPiece(width, height, offset, count, [&](int row, int column, int first, int pixels) {
    const int wide = pixels * scale;
    const uint16_t* widened = source + first;
    // At scale 1 the source is added directly, without the scratch row.
    if (scale > 1) {
      std::vector<uint16_t>& scratch = widenedRow(static_cast<size_t>(wide));
      widen(scratch.data(), source + first, pixels, scale);
      widened = scratch.data();
    }
    uint16_t* block = target + static_cast<size_t>(row) * scale * targetPitch + static_cast<size_t>(column) * scale;
    // The same widened span is added into each of the scale rows of the block. At scale 2, layer
    // pixel (1, 310) covers target rows 2 and 3 at columns 620 and 621.
    for (int k = 0; k < scale; ++k) additiveSpanFast(block + k * targetPitch, widened, wide);
  });
}

void copyRunScaled(uint16_t* target, int width, int height, int scale, size_t offset, const uint16_t* source,
                   int count) {
  const size_t targetPitch = static_cast<size_t>(width) * scale;
  forEachRowPiece(width, height, offset, count, [&](int row, int column, int first, int pixels) {
    uint16_t* block = target + static_cast<size_t>(row) * scale * targetPitch + static_cast<size_t>(column) * scale;
    widen(block, source + first, pixels, scale);
    // Each further row of the block copies only this piece's pixels * scale widened pixels from
    // the first row.
    for (int k = 1; k < scale; ++k) std::memcpy(block + k * targetPitch, block, static_cast<size_t>(pixels) * scale * 2);
  });
}

void presentEnlarged() {
  // Binds the target (presentFrame calls here only when nothing is bound and a back buffer
  // exists). The inner presentFrame then sees it bound and presents it by the normal path. The
  // destructor unbinds after presenting.
  RemasterFrame frame;
  if (!drawingSkipped && remasterTargetBound()) {
    enlargeLayer(backBuffer, gRemaster.layer.buffer, gRemaster.layer.width, gRemaster.layer.height, gRemaster.scale);
  }
  presentFrame();
}

}  // namespace vrk
