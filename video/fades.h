// Timed screen fades to and from black and white, stepped by the tick and applied to
// the finished back buffer; also owns the noise effect's work buffers.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kFadeLevels = 32;  // levels 31 down to 0
constexpr int kFadeChannels = 4;

// Per channel value c (0-31) and level l (0-31), index c * 32 + l.
extern uint16_t darkenTable[3][kFadeLevels * kFadeLevels];  // red, green, blue: d(c, l) in place
extern uint16_t whitenTable[3][kFadeLevels * kFadeLevels];  // red, green, blue: w(c, l) in place
extern int fadesEnabled;  // the tick counts fades down only while set

// One fade channel; written by its starter (main flow) and by stepFades (tick).
struct FadeChannel {
  volatile int32_t running;  // 1 while the fade runs
  volatile int32_t speed;    // ticks per level step, at least 1
  volatile int32_t level;    // 31 down to -1
};
// Channels 1 to 4: out to white, in from white, in from black, out to black.
extern FadeChannel fadeChannels[kFadeChannels];

// The screen fades, in the order of fadeChannels.
enum class Fade { OutToWhite, InFromWhite, InFromBlack, OutToBlack };

// True while that fade runs (it clears when the fade has run its 32 steps).
inline bool fadeRunning(Fade fade) { return fadeChannels[static_cast<int>(fade)].running != 0; }

extern uint8_t* noiseBytes;    // screenWidth x screenHeight bytes: noise specks
extern uint16_t* noisePixels;  // screenWidth x screenHeight RGB555: the smeared noise
extern uint16_t* noiseTarget;  // the back buffer at start-up; noise is added here

// Builds the tables, enables the fades and allocates the noise buffers.
void initFades();

void fadeOutToWhite(int speed);   // channel 1
void fadeInFromWhite(int speed);  // channel 2
void fadeInFromBlack(int speed);  // channel 3
void fadeOutToBlack(int speed);   // channel 4

// The per-tick countdown of the running fades (called by onTick with the new tickCount).
void stepFades();
// Applies every running channel, 1 to 4, to the whole back buffer.
void applyFades();

// The fade of count pixels to level (0 to 31) by darkenTable or whitenTable, one look-up
// per pixel in a table that merges the three channels for that level.
void darkenPixels(uint16_t* pixels, int count, int level);
void whitenPixels(uint16_t* pixels, int count, int level);
// Reference of both: each channel looked up in its own table (bit 15 is dropped).
void remapPixelsPlain(uint16_t* pixels, int count, int level, const uint16_t (&table)[3][kFadeLevels * kFadeLevels]);

// Frees the noise buffers, stops every channel and clears the tables.
void resetFades();

}  // namespace vrk
