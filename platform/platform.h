// The platform layer in place of the DOS services: which display and clock the program
// runs on, the delivery of ticks on the main thread, the scripted key holds and the
// frame capture. No second thread ever touches engine state: ticks (onTick through the
// sound kit's timer) are delivered only from waitRetrace, presentFrame and pollMusicStatus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"

namespace vrk {

enum class ClockKind {
  Real,     // ticks fall due at the timer rate in real time
  Virtual,  // one tick per retrace wait (or per frame without one); runs as fast as possible
};

struct KeyHold {
  int code;       // set-1 scan code held
  int64_t from;   // first tick (since start-up) with the key down
  int64_t to;     // last tick with the key down, -1 for no end
};

struct PlatformOptions {
  ClockKind clock = ClockKind::Virtual;  // how time passes
  bool audioDevice = false;              // the sound kit may open an audio device
  std::string captureDir;                // non-empty: write each presented frame as a PNG
  std::string frameHashFile;             // non-empty: log "tick hash" of each presented frame
  std::vector<KeyHold> holds;            // scripted key states
};

constexpr int kDefaultRefreshRate = 70000;  // millihertz: 70 ticks per second

// Installs the display and options; restarts the tick count at 0. Tests call it with a
// HeadlessDisplay (resetPlatform does that).
void configurePlatform(const PlatformOptions& options, std::unique_ptr<Display> display);
// Headless display, virtual clock, no holds, no capture.
void resetPlatform();

Display& platformDisplay();
const PlatformOptions& platformOptions();
int64_t platformTicks();  // display refreshes since start-up

// Tick delivery points.
void platformWaitRetrace();     // virtual: one tick; real: waits for and delivers the next tick
// Shows a frame (the linear frame buffer) on the display and captures it; virtual clock:
// one tick when no waitRetrace came since the last frame; real clock: the ticks due.
void platformPresent(const uint8_t* pixels, int width, int height, int bpp);
void platformMusicPolled();     // real: the ticks due; virtual: none
// Sleeps on the real clock (in the browser, while the page runs).
void platformSleep(int milliseconds);

// Real clock: the next tick falls due one period from now (the kit's timer starts);
// ticks missed before are dropped.
void restartTickClock();

// Reads the display's key events into keyState (while the keyboard is installed) and
// applies the scripted holds; a closed window holds Escape from then on.
void pumpInput();
// keyState is written only between keyboardInstall and keyboardRestore.
void setKeyboardInstalled(bool installed);
// Key transitions read since the last call, for screens that run before the keyboard is
// installed (the sound set-up screen). Also pumps the display.
std::vector<KeyEvent> takeKeyEvents(bool& closeRequested);

// 64-bit FNV-1a hash of a frame's bytes, as logged by --frame-hashes.
uint64_t hashFrame(const uint8_t* pixels, size_t bytes);

// Parses "KEY@FROM" or "KEY@FROM-TO"; false when malformed.
bool parseKeyHold(const std::string& text, KeyHold& hold);

// Writes pixels (RGB555 or RGB565) as an 8-bit RGB PNG; false on failure.
bool writeFramePng(const std::string& path, const uint8_t* pixels, int width, int height, int bpp);

}  // namespace vrk
