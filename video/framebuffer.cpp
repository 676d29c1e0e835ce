// Back buffer storage, viewport and the saturating additive blend.
#include "video/framebuffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "platform/platform.h"
#include "video/pixel_kernels.h"
#include "video/remaster.h"

namespace vrk {

uint16_t* backBuffer = nullptr;
int screenWidth = 0;
int screenHeight = 0;
int screenBpp = 15;
uint8_t* screenPointer = nullptr;
float viewXMin = 0.0f;
float viewXMax = 0.0f;
float viewYMin = 0.0f;
float viewYMax = 0.0f;
float centerX = 0.0f;
float centerY = 0.0f;
uint16_t backgroundColor = 0;
float fogColor[3] = {0.0f, 0.0f, 0.0f};
bool drawingSkipped = false;

void resetFramebuffer() {
  std::free(backBuffer);
  backBuffer = nullptr;
  screenWidth = 0;
  screenHeight = 0;
  screenBpp = 15;
  screenPointer = nullptr;
  viewXMin = viewXMax = viewYMin = viewYMax = 0.0f;
  centerX = centerY = 0.0f;
  backgroundColor = 0;
  fogColor[0] = fogColor[1] = fogColor[2] = 0.0f;
  drawingSkipped = false;
}

void setScreenValues(int width, int height, int bpp) {
  screenWidth = width;
  screenHeight = height;
  screenBpp = bpp;
  viewXMin = 0.0f;
  viewYMin = 0.0f;
  viewXMax = static_cast<float>(width);
  viewYMax = static_cast<float>(height);
  centerX = static_cast<float>(width) * 0.5f;
  centerY = static_cast<float>(height) * 0.5f;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
  void* buffer = std::realloc(backBuffer, bytes ? bytes : 2);
  if (!buffer) fatalError("malloc failure - backBuffer\n");
  backBuffer = static_cast<uint16_t*>(buffer);
  std::memset(backBuffer, backgroundColor & 0xFF, bytes);
}

void updateProjectionCenter() {
  centerX = viewXMin + (viewXMax - viewXMin) * 0.5f;
  centerY = viewYMin + (viewYMax - viewYMin) * 0.5f;
}

void clearViewport() {
  if (drawingSkipped) return;
  const int x0 = static_cast<int>(viewXMin);
  const int x1 = static_cast<int>(viewXMax);
  const int y0 = static_cast<int>(viewYMin);
  const int y1 = static_cast<int>(viewYMax);
  for (int y = y0; y < y1; ++y) {
    uint16_t* row = backBuffer + static_cast<size_t>(y) * screenWidth;
    for (int x = x0; x < x1; ++x) row[x] = backgroundColor;
  }
}

void setFogColor(float red, float green, float blue) {
  fogColor[0] = red;
  fogColor[1] = green;
  fogColor[2] = blue;
  const int r = static_cast<int>(red);
  const int g = static_cast<int>(green);
  const int b = static_cast<int>(blue);
  backgroundColor = static_cast<uint16_t>(((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3));
}

void additiveSpan(uint16_t* destination, const uint16_t* source, int count) {
  if (drawingSkipped) return;
  additiveSpanFast(destination, source, count);
}

void additiveBlit(uint16_t* destination, const uint16_t* source, int destinationPitch, int sourcePitch,
                  int destinationX, int destinationY, int sourceX, int sourceY, int width, int height,
                  int /*destinationHeight*/, int /*sourceHeight*/) {
  if (drawingSkipped) return;
  for (int r = 0; r < height; ++r) {
    additiveSpan(destination + static_cast<ptrdiff_t>(destinationY + r) * destinationPitch + destinationX,
                 source + static_cast<ptrdiff_t>(sourceY + r) * sourcePitch + sourceX, width);
  }
}

constexpr size_t kMaxConvertedRow = 1024;  // pixels converted per block at 16 bpp

void copyBackBufferToScreen() {
  if (!screenPointer || !backBuffer || drawingSkipped) return;
  const size_t pixels = static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight);
  if (screenBpp == 15) {
    std::memcpy(screenPointer, backBuffer, pixels * 2);
  } else if (screenBpp == 16) {
    // Red and green move up one bit; converted a row at a time, then copied.
    uint16_t row[kMaxConvertedRow];
    for (size_t start = 0; start < pixels; start += kMaxConvertedRow) {
      const size_t count = pixels - start < kMaxConvertedRow ? pixels - start : kMaxConvertedRow;
      const uint16_t* source = backBuffer + start;
      for (size_t i = 0; i < count; ++i) {
        const uint16_t p = source[i];
        row[i] = static_cast<uint16_t>(((p & 0x7FE0) << 1) | (p & 0x001F));
      }
      std::memcpy(screenPointer + start * 2, row, count * 2);
    }
  }
}

void presentFrame() {
  // A frame of 320x240 in the remaster mode is shown enlarged, as large as the 3D frames.
  if (remasterScale() > 1 && !remasterTargetBound() && backBuffer) {
    presentEnlarged();
    return;
  }
  // At 15 bpp the back buffer holds the very bytes the copy would put on the screen, and the
  // display (like a capture or the frame hashes) takes its own copy before drawing goes on:
  // it is shown where it is, without the whole-frame copy. The screen's memory is read by
  // nothing else; a frame not drawn (unseen steps) is not shown either.
  if (screenPointer && backBuffer && screenBpp == 15 && !drawingSkipped) {
    platformPresent(reinterpret_cast<const uint8_t*>(backBuffer), screenWidth, screenHeight, screenBpp);
    return;
  }
  copyBackBufferToScreen();
  if (screenPointer) platformPresent(screenPointer, screenWidth, screenHeight, screenBpp);
}

}  // namespace vrk
