// Music glue: starts the sound kit once, plays one XM module per music block, installs
// the per-tick callback and copies the play position into the values the parts poll.
#pragma once

#include <cstdint>

namespace vrk {

struct KitModule;
struct KitPlay;

extern int soundStarted;         // 0 until the first kit start-up
extern int refreshRate;          // display refresh rate, millihertz
extern int musicStatusRead;      // 1 once the play status was read since engineInit
extern uint32_t musicPosition;   // order-list position of the playing module
extern uint32_t musicPattern;    // pattern number at that position
extern uint32_t musicRow;        // row within the pattern
extern uint32_t musicSync;       // last sync value (0 with XM modules)
extern KitModule* musicModule;   // the loaded module of the current block
extern KitPlay* musicPlayHandle; // its play handle while playing

// Fatal unless the file can be opened for reading: "File %s does not exist\n".
void requireFile(const char* fileName);
// Starts the kit on first use (set-up screen included), installs the tick and loads the
// module without playing it.
void prepareModule(const char* fileName);
// Plays the loaded module looping at 400 % amplification; the play status starts at
// the module's first position.
void playModule();
// Stops and frees the module and removes the tick.
void stopModule();
void closeSound();
// Reads the play status into musicPosition, musicPattern, musicRow, musicSync; returns
// musicSync.
uint32_t pollMusicStatus();

// Restores the start values (closes the kit).
void resetMusic();

}  // namespace vrk
