// Program entry: this port's options, the platform (window or headless), then the show.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/timer.h"
#include "platform/platform.h"
#include "platform/sdl_backends.h"
#include "platform/sound_kit.h"
#include "program/program.h"
#include "program/show_state.h"

namespace {

// About 390 s of show and one 46 s cycle of the end scroller, at 70 ticks per second.
constexpr int64_t kHeadlessEscapeTick = 31500;

bool holdsKey(const std::vector<vrk::KeyHold>& holds, int code) {
  for (const vrk::KeyHold& hold : holds) {
    if (hold.code == code) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vrk;
  std::vector<std::string> args(argv, argv + argc);
  ModernOptions modern;
  std::string error;
  if (!extractModernOptions(args, modern, error)) {
    std::fprintf(stderr, "vrk: %s\n", error.c_str());
    return kFatalExitStatus;
  }
  if (modern.helpAll) {
    std::fputs(modernHelpText().c_str(), stdout);
    return 0;
  }
  // The capture folder is named relative to where the program was started.
  if (!modern.captureDir.empty()) modern.captureDir = std::filesystem::absolute(modern.captureDir).string();
  if (!modern.frameHashFile.empty()) modern.frameHashFile = std::filesystem::absolute(modern.frameHashFile).string();
  if (!modern.dataDir.empty() && ::chdir(modern.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "vrk: cannot use data directory %s: %s\n", modern.dataDir.c_str(), std::strerror(errno));
    return kFatalExitStatus;
  }

  std::unique_ptr<Display> display;
  bool headless = modern.headless;
  if (!headless) {
    display = createSdlDisplay(modern.scale, modern.fullscreen, error);
    if (!display) {
      std::fprintf(stderr, "vrk: no display can be opened (%s), running headless\n", error.c_str());
      headless = true;
    }
  }
  // Nobody can press Escape in a headless run, and the end scroller ends only on Escape:
  // unless a hold says otherwise, Escape goes down after the scroller's first cycle.
  if (headless && !holdsKey(modern.holds, kKeyEscape)) {
    modern.holds.push_back({kKeyEscape, kHeadlessEscapeTick, -1});
  }
  PlatformOptions platform;
  platform.clock = headless || modern.virtualClock ? ClockKind::Virtual : ClockKind::Real;
  platform.audioDevice = !headless && platform.clock == ClockKind::Real;
  platform.holds = modern.holds;
  platform.captureDir = modern.captureDir;
  platform.frameHashFile = modern.frameHashFile;
  if (!platform.captureDir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(platform.captureDir, failed);
    if (failed) {
      std::fprintf(stderr, "vrk: cannot create capture directory %s: %s\n", platform.captureDir.c_str(),
                   failed.message().c_str());
      return kFatalExitStatus;
    }
  }
  resetShowState();
  configurePlatform(platform, std::move(display));
  setAudioDeviceFactory(createSdlAudioDevice);
  installFatalCleanup();
  installSoundSetupScreen();

  std::vector<const char*> showArgs;
  for (const std::string& arg : args) showArgs.push_back(arg.c_str());
  showArgs.push_back(nullptr);
  const int status = runProgram(static_cast<int>(args.size()), showArgs.data());
  // Audio before the window: both hold SDL subsystems.
  resetSoundKit();
  resetPlatform();
  return status;
}
