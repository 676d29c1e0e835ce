// Program entry: this port's options, the platform (window or headless), then the show.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/errors.h"
#include "core/kernel_set.h"
#include "core/timer.h"
#include "platform/platform.h"
#include "platform/sdl_backends.h"
#include "platform/sound_kit.h"
#include "platform/versions.h"
#include "platform/stop_request.h"
#include "platform/video_capture.h"
#include "program/data_folder.h"
#include "program/program.h"
#include "program/show.h"
#include "program/show_state.h"
#include "runtime/debug_overlay.h"
#include "video/remaster.h"

// The data folder of an installed program (the build gives it; none by default).
#ifndef VRK_INSTALLED_DATA_DIR
#define VRK_INSTALLED_DATA_DIR ""
#endif

namespace {

// Where output goes to be thrown away.
#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

constexpr int kTicksPerSecond = 70;     // the show's pictures a second, and a capture's without smooth motion
constexpr int kDefaultSmoothRate = 60;  // smooth motion headless and captured: what video sites play

// A capture name is a video file by its extension, or a folder for PNG frames: a name
// with any other extension is taken for a mistyped video file unless the folder exists.
bool isFolderName(const std::string& name) {
  const std::filesystem::path path(name);
  if (std::filesystem::is_directory(path)) return true;
  const std::string last = path.filename().string();
  const size_t dot = last.rfind('.');
  return dot == std::string::npos || dot == 0 || last.empty();
}

// Frames a second of smooth motion without a window.
int smoothRateOf(const vrk::ModernOptions& modern) {
  return modern.smoothRate > 0 ? modern.smoothRate : kDefaultSmoothRate;
}

// Opens the capture the options ask for before anything runs; false with a reason.
bool prepareCapture(const vrk::ModernOptions& modern, std::unique_ptr<vrk::CaptureSink>& sink, std::string& error) {
  if (modern.capture.empty()) {
    if (modern.captureScale != 1) error = "--capture-scale needs --capture FILE";
    if (!modern.captureCodec.empty()) error = "--capture-codec needs --capture FILE";
    return error.empty();
  }
  if (vrk::videoFormatOf(modern.capture)) {
    const int factor = modern.captureScale * modern.remaster;
    if (!vrk::videoPictureSizeFits(320 * factor, 240 * factor, error)) {
      error = "--capture-scale " + std::to_string(modern.captureScale) + " with --remaster " +
              std::to_string(modern.remaster) + " asks for " + error;
      return false;
    }
    const int frameRate = modern.smooth ? smoothRateOf(modern) : kTicksPerSecond;
    sink = vrk::openVideoCapture(modern.capture, modern.captureCodec, modern.captureScale, error, frameRate);
    return sink != nullptr;
  }
  if (!isFolderName(modern.capture)) {
    error = "--capture takes a folder for PNG frames or a file ending in " + vrk::videoExtensionList() + ", not " +
            modern.capture;
    return false;
  }
  if (modern.captureScale != 1 || !modern.captureCodec.empty()) {
    error = modern.captureScale != 1 ? "--capture-scale needs --capture FILE" : "--capture-codec needs --capture FILE";
    return false;
  }
  std::error_code failed;
  std::filesystem::create_directories(modern.capture, failed);
  if (failed) {
    error = "cannot create capture directory " + modern.capture + ": " + failed.message();
    return false;
  }
  if (::access(modern.capture.c_str(), W_OK) != 0) {
    error = "cannot write in capture directory " + modern.capture + ": " + std::strerror(errno);
    return false;
  }
  sink = vrk::openPngFrames(modern.capture);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vrk;
  installAllocationFailureReport();
  // From here a stop signal ends the run at its next tick, through the show's own end.
  installStopSignals();
  std::vector<std::string> args(argv, argv + argc);
  ModernOptions modern;
  std::string error;
  if (!extractModernOptions(args, modern, error)) {
    std::fprintf(stderr, "vrk: %s\n", error.c_str());
    return kFatalExitStatus;
  }
  if (modern.help || modern.version) {
    const std::string text =
        modern.help ? modernHelpText()
                    : versionText("vrk", {sdlLibraryVersion(), sdlScreenText(), videoCaptureLibraryVersion(),
                                          std::string("kernels ") + kernelSetName(kernelSet())});
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (modern.smoothRate > 0 && !modern.smooth) {
    std::fprintf(stderr, "vrk: --smooth-rate needs --smooth\n");
    return kFatalExitStatus;
  }
  if (modern.remaster > 1) {
    std::vector<const char*> showArgs;
    for (const std::string& arg : args) showArgs.push_back(arg.c_str());
    if (sectorModeSelected(static_cast<int>(showArgs.size()), showArgs.data())) {
      std::fprintf(stderr, "vrk: --remaster cannot be used with -sector: the sector mode draws at 320x240 only\n");
      return kFatalExitStatus;
    }
  }
  setConsoleQuiet(modern.quiet);
  // The capture is named relative to where the program was started.
  if (!modern.capture.empty()) modern.capture = std::filesystem::absolute(modern.capture).string();
  ShowStart start;
  std::vector<int64_t> partTicks;
  if (!modern.part.empty()) {
    start.part = findShowPart(modern.part, error);
    if (start.part == 0) {
      std::fprintf(stderr, "vrk: %s\n", error.c_str());
      return kFatalExitStatus;
    }
  }
  if (modern.listParts) start.partTicks = &partTicks;
  if (!modern.frameHashFile.empty()) modern.frameHashFile = std::filesystem::absolute(modern.frameHashFile).string();
  if (!modern.stepTimesFile.empty()) modern.stepTimesFile = std::filesystem::absolute(modern.stepTimesFile).string();
  const std::string shotsDir = screenshotFolder(modern);
  const std::string dataFolder = findDataFolder(modern.dataDir, ".", VRK_INSTALLED_DATA_DIR, initScriptNamed(args));
  if (!dataFolder.empty() && ::chdir(dataFolder.c_str()) != 0) {
    std::fprintf(stderr, "vrk: cannot use data directory %s: %s\n", dataFolder.c_str(), std::strerror(errno));
    return kFatalExitStatus;
  }
  PlatformOptions platform;
  platform.shotsDir = shotsDir;
  std::unique_ptr<CaptureSink> sink;
  if (!prepareCapture(modern, sink, error)) {
    std::fprintf(stderr, "vrk: %s\n", error.c_str());
    return kFatalExitStatus;
  }

  std::unique_ptr<Display> display;
  // A capture or the part list runs without a window, as fast as it can.
  bool headless = modern.headless || !modern.capture.empty() || modern.listParts;
  if (!headless) {
    applyWindowSettings(modern);
    // A remastered show opens in a window of whole pixels of its frames unless told otherwise.
    if (!modern.scaleGiven) modern.scale = (modern.scale + modern.remaster - 1) / modern.remaster * modern.remaster;
    display = createSdlDisplay(modern.scale, modern.fullscreen, modern.vsync, error);
    if (!display) {
      std::fprintf(stderr, "vrk: no display can be opened (%s), running headless\n", error.c_str());
      headless = true;
    }
  }
  if (headless) platform.showEndTick = addHeadlessEnd(modern.holds);
  // Nothing reads the frames of a headless run but the hash log and the capture, which take
  // them as they are presented.
  if (!display) display = std::make_unique<HeadlessDisplay>(false);
  platform.clock = headless || modern.virtualClock ? ClockKind::Virtual : ClockKind::Real;
  platform.audioDevice = !headless && platform.clock == ClockKind::Real;
  platform.virtualTicksPerFile = kVirtualTicksPerFile;
  platform.holds = modern.holds;
  platform.frameHashFile = modern.frameHashFile;
  platform.frameCostNanoseconds = int64_t{modern.frameCostMs} * 1'000'000;
  if (modern.smooth) {
    platform.smoothRate = !headless && modern.smoothRate == 0 ? kSmoothAtScreenRate : smoothRateOf(modern) * 1000;
  }
  resetShowState();
  setRemasterScale(modern.remaster);
  configurePlatform(platform, std::move(display));
  screenRefreshRate = platformDisplay().refreshMillihertz();
  setCaptureSink(std::move(sink));
  setAudioDeviceFactory(createSdlAudioDevice);
  installFatalCleanup();
  installSoundSetupScreen();

  std::vector<const char*> showArgs;
  for (const std::string& arg : args) showArgs.push_back(arg.c_str());
  showArgs.push_back(nullptr);
  // The part list replaces the show's own console output.
  std::fflush(stdout);
  const int savedOut = modern.listParts ? ::dup(1) : -1;
  std::FILE* discarded = savedOut >= 0 ? std::fopen(kNullDevice, "wb") : nullptr;
  if (discarded) ::dup2(::fileno(discarded), 1);
  int status = runProgram(static_cast<int>(args.size()), showArgs.data(), start, modern.stepTimesFile);
  if (savedOut >= 0) {
    std::fflush(stdout);
    ::dup2(savedOut, 1);
    ::close(savedOut);
    if (discarded) std::fclose(discarded);
    const std::vector<ShowPart> parts = showParts();
    for (size_t i = 0; i < partTicks.size() && i < parts.size(); ++i) {
      std::printf("%2d %7lld  %s\n", parts[i].number, static_cast<long long>(partTicks[i]), parts[i].name);
    }
    // A stop has told its own line; a report went to the silenced output.
    if (status != 0 && !runStopThrown()) {
      std::fprintf(stderr, "vrk: the show stopped with status %d before its end\n", status);
    }
  }
  if (!finishCapture() && status == 0) status = kFatalExitStatus;
  keepWindowSettings(platformDisplay(), modern);
  if (!finishFrameHashes() && status == 0) status = kFatalExitStatus;
  // A signal that came after the show's end, while the files were finished, still tells.
  if (const int signal = stopSignalReceived(); signal != 0 && status == 0) {
    std::fprintf(stderr, "vrk: interrupted by %s after the show's end\n", stopSignalName(signal));
    status = 128 + signal;
  }
  // Audio before the window: both hold SDL subsystems.
  resetSoundKit();
  resetPlatform();
  return status;
}
