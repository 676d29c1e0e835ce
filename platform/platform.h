// The platform layer in place of the DOS services: which display and clock the program
// runs on, the delivery of ticks on the main thread, the scripted key holds and the
// frame capture. No second thread ever touches engine state: ticks (onTick through the
// sound kit's timer) are delivered on the main thread wherever time passes or the show
// may look at the counters: waitRetrace, presentFrame, pollMusicStatus, every file opened
// or block read (time passes while files are read) and between show steps. Each delivery
// point reads the keyboard first, so keyState is current when the show tests it.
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

// The time the real clock follows: the machine's steady clock unless a test gives its own.
class RealTime {
 public:
  virtual ~RealTime() = default;
  virtual int64_t nowNanoseconds() = 0;
  virtual void sleepUntil(int64_t nanoseconds) = 0;  // returns once nowNanoseconds() >= the time
};

// The program's virtual clock: every opening of a file for reading takes this many ticks,
// as loading takes time on a real machine (so scripted holds run out during loads).
constexpr int kVirtualTicksPerFile = 1;

struct PlatformOptions {
  ClockKind clock = ClockKind::Virtual;  // how time passes
  std::shared_ptr<RealTime> realTime;    // real clock's time source; nullptr: the machine's
  int virtualTicksPerFile = 0;           // virtual clock: ticks each file opened for reading takes
  bool audioDevice = false;              // the sound kit may open an audio device
  std::string shotsDir;                  // where the screenshot key saves (made when needed); empty: none
  std::string frameHashFile;             // non-empty: log "tick hash" of each presented frame
  std::vector<KeyHold> holds;            // scripted key states
  int64_t showEndTick = 0;               // expected last tick, for the capture's progress line
  int64_t frameCostNanoseconds = 0;      // real clock: every frame presented takes this much longer
  int smoothRate = 0;                    // smooth motion (smooth_motion.h): presentations per second in
                                         // millihertz; 0: one frame per tick; kSmoothAtScreenRate: the screen's
};

constexpr int kSmoothAtScreenRate = -1;     // smooth motion at the screen's refresh rate
constexpr int kUnknownScreenRate = 60000;  // millihertz: the rate taken when the screen does not say

// Where a capture goes: the frames presented, each with its tick (with smooth motion, its
// presentation's number), and the music rendered on the ticks up to it. A video file shows a
// frame until the next one (one picture a tick, or a presentation) with the music; PNG
// frames keep only the frames. Called on the main thread only.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  // The frame presented at tick (later than the previous frame's; 15: RGB555, 16: RGB565);
  // false on failure.
  virtual bool addFrame(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) = 0;
  // Interleaved 16-bit stereo samples at the mix rate: the music of the ticks since the
  // previous frame's, up to and including the last frame's; false on failure.
  virtual bool addAudio(const int16_t* stereo, int frames) = 0;
  // Ends the streams and closes the output, a complete file of what was added however
  // early the run ends; false on failure. Nothing may be added after it.
  virtual bool finish() = 0;
  // Why a call failed, one line naming the file ("cannot write PATH: File too large").
  virtual std::string error() const = 0;  // After finish: a line for the error stream about what it left, if any ("no frame was
  // captured: PATH removed").
  virtual std::string note() const { return {}; }
};

// The capture of every frame as DIR/<tick>.png (eight digits): the folder must exist; a
// frame that cannot be written is removed and stops the capture.
std::unique_ptr<CaptureSink> openPngFrames(const std::string& dir);

constexpr int kDefaultRefreshRate = 70000;  // millihertz: 70 ticks per second

// Installs the display and options; restarts the tick count at 0 and forgets the program's
// stop request (a stop signal received stays). Tests call it with a HeadlessDisplay
// (resetPlatform does that).
void configurePlatform(const PlatformOptions& options, std::unique_ptr<Display> display);
// Headless display, virtual clock, no holds, no capture.
void resetPlatform();
// Closes the --frame-hashes log; false, with the reason printed on the error stream, when
// closing it failed. A log that cannot be opened or written asks for a run stop
// (stop_request.h) naming the file, and keeps the whole lines written before.
bool finishFrameHashes();

Display& platformDisplay();
const PlatformOptions& platformOptions();
int64_t platformTicks();  // display refreshes since start-up
int64_t platformFramesPresented();  // platformPresent calls since start-up

// Tick delivery points. Each reads the keyboard first; each (and every file opened or block
// read) throws RunStopped once a stop was asked for (stop_request.h).
void platformWaitRetrace();     // virtual: one tick; real: waits for and delivers the next tick
// Shows a frame (the linear frame buffer) on the display and captures it. At most one
// frame per tick, as on a screen refreshed at the tick rate: virtual clock: one tick
// when no waitRetrace came since the last frame; real clock: the ticks due, and when none
// fell due since the last frame, waits for the next one.
void platformPresent(const uint8_t* pixels, int width, int height, int bpp);
void platformMusicPolled();     // real: the ticks due; virtual: none
// Between show steps, before hooks and counters are replaced: real: the ticks due
// (delivered to the hook of the step that just ended or the load that ran); virtual: none.
void platformCatchUp();
// Sleeps on the real clock (in the browser, while the page runs).
void platformSleep(int milliseconds);

// While suspended (the steps before the part a run starts at), ticks come on the virtual
// clock as fast as possible, frames reach neither the display nor the capture nor the hash
// log, and music is rendered without being heard. Resuming restarts the tick clock.
void setPresentationSuspended(bool suspended);
bool presentationSuspended();

// The part being played: the window title and the capture's progress line name it.
void setPartName(const std::string& name);
const std::string& partName();

// What the program prepares before its first frame (the steps before a starting part):
// the window title and the web page show it; empty: the part's name again.
void setPreparingText(const std::string& text);

// Installs the capture of the run's frames and of its music (the sound kit renders each
// tick's music for it); nullptr removes it. A frame or music that cannot be written asks
// for a run stop (stop_request.h) with the sink's reason, which names the file.
void setCaptureSink(std::unique_ptr<CaptureSink> sink);
// Writes the progress line's last state and ends the line, so that a line printed after it
// stands on its own (finishCapture does it too).
void endCaptureProgress();
// Ends the capture and its progress line; false when the capture failed, with the reason
// printed on the error stream when finishing the sink failed.
bool finishCapture();
// True once the capture failed (its reason printed): nothing more is captured, and the run
// may as well end.
bool captureFailed();

// Captures a presented frame (platformPresent calls it unless presentation is suspended):
// presented at tick, the sink's picture number `picture` (the tick itself, or the number of
// the presentation with smooth motion).
void captureFrameAt(int64_t tick, int64_t picture, const uint8_t* pixels, int width, int height, int bpp);
// Smooth motion, a frame shown at no presentation time: its ticks' music goes to the
// capture all the same, so the sound is the same at every frame rate.
void captureAudioOnly();
// The progress line of a capture at tick, begun at firstTick, after seconds of work; the
// percentage and the time left need endTick, the show's expected last tick (0: unknown).
std::string progressText(const std::string& part, int64_t tick, int64_t firstTick, int64_t endTick, double seconds);

// Real clock: the next tick falls due one period from now (the kit's timer starts);
// ticks missed before are dropped.
void restartTickClock();

// Escape ends the part being played. A tap ends only that part: the parts that start while
// the same press goes on see Escape up (keyState[kKeyEscape] stays 0) until it is released,
// or, once it has been down a quarter of a second, see it down, so a held key still skips
// on through the show. On the real clock the press's length is real time, from when the key
// went down to the last look at the keyboard, whatever the frames cost; on the virtual clock
// it is counted in ticks, so a --hold of kEscapeHoldTicks ticks or more is a held key.
constexpr int64_t kEscapeHoldNanoseconds = 250'000'000;  // a quarter of a second
constexpr int64_t kEscapeHoldTicks = 18;  // 257 ms at 70 ticks per second: 17 ticks (243 ms) are a tap
// The show calls these as each run step starts and ends: a press that was down when a part
// ended is masked from the parts that start while it is a tap.
void platformPartStarting();
void platformPartEnded();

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

// Latest tick a hold may name: a year of show at 70 ticks a second.
constexpr long long kMaxHoldTick = 2207520000LL;
// Parses "KEY@FROM" or "KEY@FROM-TO"; false when malformed or a tick is past kMaxHoldTick.
bool parseKeyHold(const std::string& text, KeyHold& hold);

// Writes pixels (RGB555 or RGB565) as an 8-bit RGB PNG; false on failure, with a reason
// that starts with the path, and no file left.
bool writeFramePng(const std::string& path, const uint8_t* pixels, int width, int height, int bpp,
                   std::string& error);

}  // namespace vrk
