// The back buffer, the screen values and the viewport shared by every drawing routine.
// All drawing is RGB555 into backBuffer; presentFrame copies it to the screen.
#pragma once

#include <cstdint>

namespace vrk {

extern uint16_t* backBuffer;     // RGB555, screenWidth x screenHeight, pitch screenWidth pixels
extern int screenWidth;          // pixels of the current mode
extern int screenHeight;         // lines of the current mode
extern int screenBpp;            // 15 or 16
extern uint8_t* screenPointer;   // visible linear frame buffer of the current mode
extern float viewXMin;           // viewport left edge (inclusive), pixels
extern float viewXMax;           // viewport right edge (exclusive), pixels
extern float viewYMin;           // viewport top edge (inclusive), pixels
extern float viewYMax;           // viewport bottom edge (exclusive), pixels
extern float centerX;            // projection centre x, pixels
extern float centerY;            // projection centre y, pixels
extern uint16_t backgroundColor; // RGB555 colour of clearViewport
extern float fogColor[3];        // fog colour red, green, blue, 0 to 255
// True while the run steps before the part a run starts at play unseen: the drawing
// routines (clearing, blends, fades, effects, scenes, the copy to the screen) return at
// once, while everything else (ticks, music, hooks, the random numbers the parts draw for
// their frames) goes on as in a shown run, so the starting part meets the state it meets in
// a whole run, only much sooner.
extern bool drawingSkipped;

// Restores the start values (no buffer, zero sizes, black background).
void resetFramebuffer();

// Sets the screen values and viewport for a new mode and (re)allocates the back buffer,
// filling every byte with the low byte of backgroundColor.
void setScreenValues(int width, int height, int bpp);

// centerX, centerY = middle of the viewport.
void updateProjectionCenter();
// Every viewport pixel = backgroundColor.
void clearViewport();
// Stores the fog colour and derives backgroundColor from it (components cut toward zero).
void setFogColor(float red, float green, float blue);

// Saturating additive blend of count RGB555 pixels of source into destination.
void additiveSpan(uint16_t* destination, const uint16_t* source, int count);
// additiveSpan of width pixels for each of height rows; no clipping. The buffer heights
// are part of the call and are not used.
void additiveBlit(uint16_t* destination, const uint16_t* source, int destinationPitch, int sourcePitch,
                  int destinationX, int destinationY, int sourceX, int sourceY, int width, int height,
                  int destinationHeight, int sourceHeight);

// Copies the back buffer to screenPointer: as is at 15 bpp, converted to RGB565 at 16 bpp.
void copyBackBufferToScreen();
// Puts the back buffer on the screen: at 15 bpp the display shows the back buffer itself, at
// 16 bpp copyBackBufferToScreen converts it and the display shows the linear frame buffer
// (a tick is delivered here when the frame had no waitRetrace).
void presentFrame();

}  // namespace vrk
