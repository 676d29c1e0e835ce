// The remaster mode: the scene parts draw their 3D at N times 320x240 into a render target
// while pictures and 2D effects stay at 320x240 and are enlarged into it, pixel by pixel.
//
// Scale 1 is the exact mode: nothing is bound, every routine below does what the plain
// back-buffer routines do. At a larger scale a scene part's frame binds the target: the
// screen values (backBuffer, screenWidth, screenHeight, the viewport and the projection
// centre) become the target's, N times the 320x240 ones, so the engine, the whole-frame
// operations and the fades work on the large frame unchanged. The 2D layers keep their
// 320x240 positions and reach the target through the screen routines here, which enlarge
// each 320x240 pixel into an N x N block and blend in the order the 320x240 routines do
// (the additive blend is not associative: its overflow spills into the next channel).
// A frame presented while nothing is bound (a part without 3D) is enlarged at present, so
// every presented frame has one size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrk {

constexpr int kMaxRemasterScale = 5;  // 1600x1200 still fits the emulated linear frame buffer

// The scale of the 3D parts: 1 (the exact mode, the default) to kMaxRemasterScale.
int remasterScale();
// Sets the scale; values outside 1 to kMaxRemasterScale are fatal.
void setRemasterScale(int scale);
// Scale 1, the target freed, nothing bound.
void resetRemaster();

// True while a frame draws into the target.
bool remasterTargetBound();
// The scale while the target is bound, else 1: multiplies a length in 320x240 pixels.
int boundScale();

// Binds the target (allocated at N times the current screen): the screen values become
// the target's. Nothing happens at scale 1 or when it is bound already.
void bindRemasterTarget();
// Gives the 320x240 values back. A viewport or centre the frame changed is carried back
// divided by the scale; one it left alone keeps its 320x240 value exactly.
void unbindRemasterTarget();

// Binds the target for the life of the object (a scene part's frame).
class RemasterFrame {
 public:
  RemasterFrame() { bindRemasterTarget(); }
  ~RemasterFrame() { unbindRemasterTarget(); }
  RemasterFrame(const RemasterFrame&) = delete;
  RemasterFrame& operator=(const RemasterFrame&) = delete;
};

// Draws a 2D layer that fills the whole screen at 320x240: while the target is bound the
// 320x240 values come back for draw, and the layer is then enlarged over the whole target.
void drawScreenLayer(void (*draw)());

// The 320x240 screen the 2D layers are placed in (the screen values when nothing is bound).
int layerWidth();
int layerHeight();

// ---- The screen routines: 320x240 positions, the target when bound ---------------------

// additiveSpan of count pixels at offset (a position in the 320x240 screen, row * width +
// column; a run carries on into the next row).
void screenAdditiveRun(size_t offset, const uint16_t* source, int count);
// memcpy of count pixels at offset, as screenAdditiveRun places them.
void screenCopyRun(size_t offset, const uint16_t* source, int count);
// additiveBlit into the screen: rows of width pixels, destination (x, y), source (sourceX,
// sourceY) of a picture of sourcePitch pixels a row; each row a run, as additiveBlit does.
void screenAdditiveBlit(const uint16_t* source, int sourcePitch, int x, int y, int sourceX, int sourceY, int width,
                        int height);

// ---- The kernels (the scale given; used by the routines above and by tests) -------------

// Every pixel of a width x height layer as a scale x scale block of target.
void enlargeLayer(uint16_t* target, const uint16_t* layer, int width, int height, int scale);
// The run of count layer pixels from offset (layer rows of width pixels, height rows; the
// part past the layer's end is left out) added into target, each pixel over its block.
void additiveRunScaled(uint16_t* target, int width, int height, int scale, size_t offset, const uint16_t* source,
                       int count);
// The same run copied.
void copyRunScaled(uint16_t* target, int width, int height, int scale, size_t offset, const uint16_t* source,
                   int count);

// presentFrame while nothing is bound at a scale above 1: the 320x240 back buffer enlarged
// into the target, and the target presented.
void presentEnlarged();

}  // namespace vrk
