// The SDL window: a streaming texture the frame is widened into (or, where the renderer
// takes no 32-bit texture, the mode's own format), scaled by the renderer by a whole factor
// with the aspect kept, and the keyboard.
#include <SDL.h>

#include <algorithm>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "platform/frame_expand.h"
#include "platform/sdl_backends.h"

namespace vrk {
namespace {

class SdlDisplay : public Display {
 public:
  SdlDisplay(SDL_Window* window, SDL_Renderer* renderer, int scale, bool fullscreen)
      : window_(window), renderer_(renderer), windowedScale_(scale), fullscreen_(fullscreen) {
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  ~SdlDisplay() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool interactive() const override { return true; }

  bool waitsForRefresh() const override { return vsync_; }

  void setMode(int width, int height, int bpp) override {
    if (texture_ && width == width_ && height == height_ && bpp == bpp_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    // A 32-bit texture the renderer keeps as it is, filled by one widening pass from the
    // frame (frame_expand.h); where the renderer has none, the frame's own 16-bit format,
    // which SDL converts.
    wideFormat_ = nativeWideFormat();
    const Uint32 ownFormat = bpp == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    const Uint32 format = wideFormat_ ? wideFormat_ : ownFormat;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    SDL_ShowWindow(window_);
  }

  // The renderer scales the texture to the window.
  void present(const uint8_t* pixels, int width, int height, int bpp) override {
    if (!texture_) return;
    // Frames larger than the mode (the remaster mode) get a texture of their size.
    if (width != width_ || height != height_ || bpp != bpp_) setMode(width, height, bpp);
    if (wideFormat_) {
      void* target = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
      const auto* source = reinterpret_cast<const uint16_t*>(pixels);
      for (int row = 0; row < height; ++row) {
        expandFrame(source + static_cast<size_t>(row) * width,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<size_t>(row) * pitch),
                    static_cast<size_t>(width), bpp);
      }
      SDL_UnlockTexture(texture_);
    } else {
      SDL_UpdateTexture(texture_, nullptr, pixels, width * 2);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void pollEvents(std::vector<KeyEvent>& events, bool& closeRequested) override {
    const size_t first = events.size();
    std::vector<Uint32> stamps;  // when SDL took each key event from the system (ms)
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        closeRequested = true;
      } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        noteWindowSize(event.window.data1, event.window.data2);
      } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const SDL_Scancode code = event.key.keysym.scancode;
        const bool down = event.type == SDL_KEYDOWN;
        const bool altEnter = code == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT);
        if (down && !event.key.repeat && (code == SDL_SCANCODE_F11 || altEnter)) toggleFullscreen();
        if (down && !event.key.repeat && code == SDL_SCANCODE_F12) requests_ |= kViewerScreenshot;
        if (down && !event.key.repeat && code == SDL_SCANCODE_PAUSE) requests_ |= kViewerPause;
        if (altEnter || event.key.repeat || code == SDL_SCANCODE_F12 || code == SDL_SCANCODE_PAUSE) continue;
        events.push_back({scanCodeFromUsbUsage(static_cast<int>(code)), down});
        stamps.push_back(event.key.timestamp);
      }
    }
    // Each event's age, so that the press's length is the key's and not the frame's.
    const Uint32 polledAt = SDL_GetTicks();
    for (size_t i = 0; i < stamps.size(); ++i) {
      const Uint32 age = polledAt - stamps[i];
      events[first + i].ageNanoseconds = age < 0x80000000u ? int64_t{age} * 1'000'000 : 0;
    }
  }

  void textMode() override { SDL_HideWindow(window_); }

  void setTitle(const std::string& title) override { SDL_SetWindowTitle(window_, title.c_str()); }

  bool windowState(int& scale, bool& fullscreen) const override {
    scale = windowedScale_;
    fullscreen = fullscreen_;
    return true;
  }

  int refreshMillihertz() const override {
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0) return 0;
    return mode.refresh_rate * 1000;
  }

  unsigned takeViewerRequests() override {
    const unsigned requests = requests_;
    requests_ = 0;
    return requests;
  }

 private:
  // A window resized by hand keeps the largest whole scale it holds.
  void noteWindowSize(int width, int height) {
    if (fullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    const int scale = std::min(width / 320, height / 240);
    windowedScale_ = std::max(1, scale);
  }

  void toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = !full;
  }

  // The renderer's own 32-bit format of XRGB8888 layout (alpha ignored or opaque), 0 if it
  // has none.
  Uint32 nativeWideFormat() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return 0;
    // The window's own format first: a software renderer then copies rows as they are.
    const Uint32 window = SDL_GetWindowPixelFormat(window_);
    const Uint32 first = window == SDL_PIXELFORMAT_ARGB8888 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    const Uint32 second = first == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    for (Uint32 wanted : {first, second}) {
      for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == wanted) return wanted;
      }
    }
    return 0;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  Uint32 wideFormat_ = 0;  // the texture's format when the frame is widened into it
  int width_ = 0, height_ = 0, bpp_ = 0;
  unsigned requests_ = 0;  // viewer keys pressed since the last take
  int windowedScale_;      // the window's size out of fullscreen, as a multiple of 320x240
  bool fullscreen_;        // as the user left it (hiding the window at the end keeps it)
  bool vsync_;             // the renderer waits for the screen's refresh on each present
};

// Whether this SDL draws through a display server named by DISPLAY or WAYLAND_DISPLAY.
bool needsDisplayServer() {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (SDL_strcmp(name, "x11") == 0 || SDL_strcmp(name, "wayland") == 0) return true;
  }
  return false;
}

// Where SDL reaches the screen through a display server (X11, Wayland), without one it
// would only find its offscreen driver, after printing its own complaints. Elsewhere
// (Windows) the screen is always there.
bool displayServerMissing() {
  return needsDisplayServer() && !SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") &&
         !SDL_getenv("WAYLAND_DISPLAY");
}

// A console Windows opened for this program alone (it was started from Explorer, not from a
// command prompt) is hidden once the window is there: a person who double-clicked the program
// sees the show's window only. A console shared with a command prompt stays as it is.
void hideConsoleOpenedForThisProgram() {
#if defined(_WIN32)
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  if (HWND console = GetConsoleWindow()) ShowWindow(console, SW_HIDE);
#endif
}

}  // namespace

std::unique_ptr<Display> createSdlDisplay(int scale, bool fullscreen, bool vsync, std::string& error) {
  if (displayServerMissing()) {
    error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // The program's own handlers stop the run on SIGINT and SIGTERM, in every mode alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Drivers that draw nowhere, unless asked for by name: nobody could see the frames or
  // answer the set-up screen.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool askedFor = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  if (!askedFor && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    error = std::string("only the ") + driver + " video driver is available";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("VRK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                        240 * scale, flags);
  if (!window) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  vsync = false;  // the browser composites the canvas at the tab's refresh: nothing tears
#endif
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!renderer) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  hideConsoleOpenedForThisProgram();
  return std::make_unique<SdlDisplay>(window, renderer, scale, fullscreen);
}

std::string sdlScreenText() {
  if (displayServerMissing()) return "";
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "";
  std::string text;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    text = "screen " + std::to_string(mode.refresh_rate) + " Hz (" + SDL_GetCurrentVideoDriver() + ")";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return text;
}

std::string sdlLibraryVersion() {
  SDL_version built;
  SDL_version linked;
  SDL_VERSION(&built);
  SDL_GetVersion(&linked);
  auto text = [](const SDL_version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  };
  std::string line = "SDL " + text(linked);
  if (text(built) != text(linked)) line += " (built with " + text(built) + ")";
  return line;
}

}  // namespace vrk
