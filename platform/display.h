// The display contract of the platform layer: a screen that shows the emulated linear
// frame buffer and delivers key transitions. Backends: a headless one (frames into memory)
// and an SDL window (display_sdl.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard_map.h"

namespace vrk {

struct KeyEvent {
  ScanCode key;                // set-1 make code of the key
  bool down;                   // true on press, false on release
  int64_t ageNanoseconds = 0;  // how long before it was polled the key changed (0: just then)
};

constexpr unsigned kViewerScreenshot = 1;  // save the frame in the window
constexpr unsigned kViewerPause = 2;       // stop or restart the tick and the music

class Display {
 public:
  virtual ~Display() = default;
  // True when a person can see the frames and press keys (a window).
  virtual bool interactive() const = 0;
  // Prepares for frames of this size and depth (15: RGB555, 16: RGB565).
  virtual void setMode(int width, int height, int bpp) = 0;
  // Shows one frame: width x height pixels of 16 bits, rows without gaps.
  virtual void present(const uint8_t* pixels, int width, int height, int bpp) = 0;
  // Appends the key transitions since the last call; sets closeRequested when the user
  // asked to close the window.
  virtual void pollEvents(std::vector<KeyEvent>& events, bool& closeRequested) = 0;
  // Back to the console: the window is hidden.
  virtual void textMode() = 0;
  // The window's title (nothing without a window).
  virtual void setTitle(const std::string& /*title*/) {}
  // The viewer's keys pressed since the last call, kViewer* bits; they never reach the show.
  virtual unsigned takeViewerRequests() { return 0; }
  // The window's size when not fullscreen, as a whole multiple of 320x240, and whether it
  // is fullscreen now; false without a window.
  virtual bool windowState(int& /*scale*/, bool& /*fullscreen*/) const { return false; }
  // The refresh rate of the screen the window is on, in millihertz; 0 when unknown (no
  // window, or the system does not say).
  virtual int refreshMillihertz() const { return 0; }
  // True when present() waits for the screen's next refresh (vsync) before it returns.
  virtual bool waitsForRefresh() const { return false; }
};

// A display without a window: keeps the last frame in memory (display_headless.cpp).
class HeadlessDisplay : public Display {
 public:
  // keepFrames false: present() only counts the frame (a headless run of the program, where
  // nothing reads lastFrame, so a large frame is not copied for nothing).
  explicit HeadlessDisplay(bool keepFrames = true) : keepFrames_(keepFrames) {}
  bool interactive() const override { return false; }
  void setMode(int width, int height, int bpp) override;
  void present(const uint8_t* pixels, int width, int height, int bpp) override;
  void pollEvents(std::vector<KeyEvent>&, bool&) override {}
  void textMode() override {}
  const std::vector<uint8_t>& lastFrame() const { return frame_; }  // last presented pixels
  int presentedFrames() const { return presented_; }                 // frames shown so far

 private:
  std::vector<uint8_t> frame_;
  int presented_ = 0;
  bool keepFrames_ = true;
};

}  // namespace vrk
