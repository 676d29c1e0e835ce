// The sound kit over libopenmpt: modules, playback, play status and the display timer.
#include "platform/sound_kit.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/dosfile.h"
#include "core/settings.h"
#include "platform/page_hooks.h"
#include "platform/platform.h"

namespace vrk {

struct KitModule {
  openmpt_module* mod = nullptr;  // libopenmpt player of the module
  bool heard = true;              // mixed with the full interpolation filter
};

struct KitPlay {
  KitModule* module = nullptr;  // the module being played
};

namespace {

// Interpolation filter taps: the full filter for music someone hears, the nearest sample
// for music nobody hears. The filter only shapes the samples; the play position (order,
// row, tick) advances by the same frames whatever it is, and no mixer state depends on it.
constexpr int kHeardFilterTaps = 4;
constexpr int kUnheardFilterTaps = 1;

constexpr int kSnapshotCount = 1024;   // play positions remembered for latency compensation
constexpr int kDeviceChunkFrames = 128;  // frames rendered between two remembered positions

struct Snapshot {
  uint64_t frame;  // frames rendered when this position was reached
  uint32_t position, pattern, row;
};

struct KitState {
  bool started = false;            // kitStartup done
  bool initialized = false;        // kitInit done, not closed
  bool useDevice = false;          // chosen on the set-up screen
  std::unique_ptr<AudioDevice> device;  // open audio output, if any
  int deviceRate = kMixRate;       // frames per second the device plays
  unsigned timerRate = 0;          // millihertz, 0 while no timer is installed
  KitTimerCallback preVR = nullptr;  // called once per tick
  KitPlay play;                    // the one play slot
  bool playing = false;            // play.module is being rendered
  int gainMillibel = 0;            // master gain of the module player
  uint64_t accumulator = 0;        // silent rendering: fractional frames carried between ticks
  uint64_t renderedFrames = 0;     // frames rendered since the module started
  std::array<Snapshot, kSnapshotCount> snapshots{};
  int snapshotNext = 0;            // ring write index
  int snapshotCount = 0;           // valid entries
  int lastError = kKitOk;
  AudioDeviceFactory factory = nullptr;
  SoundSetupScreen setupScreen = nullptr;  // installed by the program
  std::vector<int16_t> scratch;    // silent rendering buffer
  KitPlayStatus lastStatus{};      // last status reported
  uint64_t statusReports = 0;      // kitGetPlayStatus calls that reported a status
  KitAudioTap tap = nullptr;       // receives each tick's silently rendered music
  bool deviceMuted = false;        // the device plays silence; ticks render the music
  std::vector<KitModule*> modules; // loaded and not freed; close frees them
};

KitState gKit;

bool fail(int code) {
  gKit.lastError = code;
  return false;
}

// Keeps the device's pull thread out while the play state changes.
struct DeviceLock {
  DeviceLock() {
    if (gKit.device) gKit.device->lock();
  }
  ~DeviceLock() {
    if (gKit.device) gKit.device->unlock();
  }
};

void resetPlayClock() {
  gKit.accumulator = 0;
  gKit.renderedFrames = 0;
  gKit.snapshotNext = 0;
  gKit.snapshotCount = 0;
}

void rememberPosition() {
  openmpt_module* mod = gKit.play.module->mod;
  Snapshot& s = gKit.snapshots[gKit.snapshotNext];
  s.frame = gKit.renderedFrames;
  s.position = static_cast<uint32_t>(openmpt_module_get_current_order(mod));
  s.pattern = static_cast<uint32_t>(openmpt_module_get_current_pattern(mod));
  s.row = static_cast<uint32_t>(openmpt_module_get_current_row(mod));
  gKit.snapshotNext = (gKit.snapshotNext + 1) % kSnapshotCount;
  if (gKit.snapshotCount < kSnapshotCount) ++gKit.snapshotCount;
  pageNoteMusicPosition(s.frame, s.position, s.row);
}

// Chooses the module's filter for rendering heard or unheard music.
void setHeard(KitModule* module, bool heard) {
  if (module->heard == heard) return;
  module->heard = heard;
  openmpt_module_set_render_param(module->mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  heard ? kHeardFilterTaps : kUnheardFilterTaps);
}

// Renders frames of the playing module (silence when none), in stereo, at `rate` frames a
// second.
void renderFrames(int16_t* stereo, int frames, int rate, bool remember) {
  int done = 0;
  while (done < frames) {
    int count = frames - done;
    if (remember && count > kDeviceChunkFrames) count = kDeviceChunkFrames;
    size_t got = 0;
    if (gKit.playing) {
      got = openmpt_module_read_interleaved_stereo(gKit.play.module->mod, rate, static_cast<size_t>(count),
                                                   stereo + done * 2);
    }
    for (size_t i = got * 2; i < static_cast<size_t>(count) * 2; ++i) stereo[done * 2 + i] = 0;
    done += count;
    if (gKit.playing) {
      gKit.renderedFrames += static_cast<uint64_t>(count);
      if (remember) rememberPosition();
    }
  }
}

void deviceRender(int16_t* stereo, int frames) {
  if (gKit.deviceMuted) {
    std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, int16_t{0});
    return;
  }
  if (gKit.playing) setHeard(gKit.play.module, true);
  renderFrames(stereo, frames, gKit.deviceRate, true);
}

// Without a device, or with the device muted, the ticks render the music.
bool ticksRender() { return !gKit.device || gKit.deviceMuted; }

bool statusOf(openmpt_module* mod, KitPlayStatus* status) {
  status->position = static_cast<uint32_t>(openmpt_module_get_current_order(mod));
  status->pattern = static_cast<uint32_t>(openmpt_module_get_current_pattern(mod));
  status->row = static_cast<uint32_t>(openmpt_module_get_current_row(mod));
  status->syncInfo = 0;
  status->songLoopCount = 0;
  return true;
}

}  // namespace

bool kitStartup() {
  gKit.started = true;
  gKit.lastError = kKitOk;
  return true;
}

bool kitConfig() {
  if (!gKit.started) return fail(kKitErrorNotStarted);
  bool useDevice = soundMode != 0;
  if (gKit.setupScreen && !gKit.setupScreen(useDevice)) {
    gKit.lastError = kKitOk;  // the user left: no error code
    return false;
  }
  gKit.useDevice = useDevice;
  return true;
}

unsigned kitGetDisplayRefreshRate() { return kDefaultRefreshRate; }

bool kitInit() {
  if (!gKit.started) return fail(kKitErrorNotStarted);
  gKit.initialized = true;
  if (gKit.useDevice && gKit.factory && platformOptions().audioDevice && !gKit.device) {
    std::string error;
    gKit.device = gKit.factory(kMixRate, deviceRender, error);
    if (!gKit.device) std::fprintf(stderr, "vrk: no audio output (%s), music plays silently\n", error.c_str());
    // The music is rendered at the device's own rate: a rate the device converted itself
    // could drift from the frames the kit counts (see AudioDevice::frameRate).
    if (gKit.device) gKit.deviceRate = gKit.device->frameRate();
  }
  return true;
}

bool kitClose() {
  {
    DeviceLock lock;
    gKit.playing = false;
    gKit.play.module = nullptr;
  }
  gKit.device.reset();
  gKit.deviceRate = kMixRate;
  for (KitModule* module : gKit.modules) {
    openmpt_module_destroy(module->mod);
    delete module;
  }
  gKit.modules.clear();
  gKit.timerRate = 0;
  gKit.preVR = nullptr;
  gKit.initialized = false;
  return true;
}

bool kitSetTimerCallbacks(unsigned rate, bool /*displaySync*/, KitTimerCallback preVR, KitTimerCallback /*immVR*/,
                          KitTimerCallback /*inVR*/) {
  if (!gKit.initialized) return fail(kKitErrorNotStarted);
  gKit.timerRate = rate ? rate : kDefaultRefreshRate;
  gKit.preVR = preVR;
  restartTickClock();  // the timer counts from its installation, not from the set-up screen
  return true;
}

bool kitRemoveTimerCallbacks() {
  gKit.timerRate = 0;
  gKit.preVR = nullptr;
  return true;
}

KitModule* kitLoadModule(const char* fileName) {
  if (!gKit.initialized) {
    fail(kKitErrorNotStarted);
    return nullptr;
  }
  std::string data;
  if (!readDosFile(fileName, data)) {
    fail(kKitErrorFileOpen);
    return nullptr;
  }
  int error = 0;
  openmpt_module* mod = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                                           openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  // Memory running out is not a bad file: it leaves as every allocation failure does.
  if (!mod && error == OPENMPT_ERROR_OUT_OF_MEMORY) throw std::bad_alloc();
  if (!mod) {
    fail(kKitErrorBadModule);
    return nullptr;
  }
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, kHeardFilterTaps);
  // No dither noise in the 16-bit output: equal runs render equal samples.
  openmpt_module_ctl_set_integer(mod, "dither", 0);
  gKit.modules.push_back(new KitModule{mod});
  return gKit.modules.back();
}

KitPlay* kitPlayModule(KitModule* module, bool loop) {
  if (!module) {
    fail(kKitErrorBadHandle);
    return nullptr;
  }
  DeviceLock lock;
  openmpt_module_set_repeat_count(module->mod, loop ? -1 : 0);
  openmpt_module_set_position_order_row(module->mod, 0, 0);
  openmpt_module_set_render_param(module->mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, gKit.gainMillibel);
  gKit.play.module = module;
  gKit.playing = true;
  resetPlayClock();
  return &gKit.play;
}

bool kitStopModule(KitPlay* play) {
  if (play != &gKit.play || !gKit.playing) return fail(kKitErrorNotPlaying);
  DeviceLock lock;
  gKit.playing = false;
  return true;
}

bool kitFreeModule(KitModule* module) {
  const auto found = std::find(gKit.modules.begin(), gKit.modules.end(), module);
  if (!module || found == gKit.modules.end()) return fail(kKitErrorBadHandle);
  gKit.modules.erase(found);
  {
    DeviceLock lock;
    if (gKit.play.module == module) {
      gKit.playing = false;
      gKit.play.module = nullptr;
    }
  }
  openmpt_module_destroy(module->mod);
  delete module;
  return true;
}

bool kitSetAmplification(unsigned percent) {
  // 100 % is the player's nominal level, 400 % four times louder (+12 dB): the show's
  // modules are mixed with the headroom for it.
  const double ratio = percent > 0 ? static_cast<double>(percent) / 100.0 : 1e-5;
  DeviceLock lock;
  gKit.gainMillibel = static_cast<int>(std::lround(2000.0 * std::log10(ratio)));
  if (gKit.playing) {
    openmpt_module_set_render_param(gKit.play.module->mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    gKit.gainMillibel);
  }
  return true;
}

bool kitGetPlayStatus(KitPlay* play, KitPlayStatus* status) {
  if (play != &gKit.play) return fail(kKitErrorBadHandle);
  ++gKit.statusReports;
  if (!gKit.play.module) {  // stopped and freed: the position where it stopped
    *status = gKit.lastStatus;
    return true;
  }
  if (ticksRender()) {
    statusOf(gKit.play.module->mod, status);
    gKit.lastStatus = *status;
    return true;
  }
  DeviceLock lock;
  // The position being heard: the newest one rendered at least the output latency ago.
  const int64_t heard = static_cast<int64_t>(gKit.renderedFrames) - gKit.device->latencyFrames();
  bool found = false;
  for (int i = 0; i < gKit.snapshotCount; ++i) {
    const Snapshot& s = gKit.snapshots[(gKit.snapshotNext - 1 - i + kSnapshotCount) % kSnapshotCount];
    if (static_cast<int64_t>(s.frame) <= heard) {
      *status = {s.position, s.pattern, s.row, 0, 0};
      found = true;
      break;
    }
  }
  if (!found) kitGetStartStatus(gKit.play.module, status);
  gKit.lastStatus = *status;
  return true;
}

bool kitGetStartStatus(KitModule* module, KitPlayStatus* status) {
  if (!module) return fail(kKitErrorBadHandle);
  *status = {0, static_cast<uint32_t>(openmpt_module_get_order_pattern(module->mod, 0)), 0, 0, 0};
  return true;
}

int kitLastError() { return gKit.lastError; }

const char* kitErrorMessage(int code) {
  switch (code) {
    case kKitOk: return "OK";
    case kKitErrorNotStarted: return "Sound system not initialized";
    case kKitErrorFileOpen: return "Unable to open file";
    case kKitErrorBadModule: return "Invalid module file";
    case kKitErrorBadHandle: return "Invalid handle";
    case kKitErrorNotPlaying: return "Module is not playing";
  }
  return "Undefined error";
}

void kitTick() {
  if (ticksRender() && (gKit.playing || gKit.tap)) {
    DeviceLock lock;
    const unsigned rate = gKit.timerRate ? gKit.timerRate : kDefaultRefreshRate;
    gKit.accumulator += static_cast<uint64_t>(kMixRate) * 1000u;
    const uint64_t frames = gKit.accumulator / rate;
    gKit.accumulator -= frames * rate;
    gKit.scratch.resize(static_cast<size_t>(frames) * 2);
    // Without a tap the ticks' music goes nowhere: only its play position matters.
    if (gKit.playing) setHeard(gKit.play.module, gKit.tap != nullptr);
    renderFrames(gKit.scratch.data(), static_cast<int>(frames), kMixRate, gKit.device != nullptr);
    if (gKit.tap) gKit.tap(gKit.scratch.data(), static_cast<int>(frames));
  }
  if (gKit.preVR) gKit.preVR();
}

void setKitAudioTap(KitAudioTap tap) { gKit.tap = tap; }

void kitSetDeviceMuted(bool muted) {
  DeviceLock lock;
  gKit.deviceMuted = muted;
}

unsigned kitTimerRate() { return gKit.timerRate; }

uint64_t kitRenderedFrames() { return gKit.renderedFrames; }

KitPlayStatus kitLastPlayStatus(uint64_t* reports) {
  *reports = gKit.statusReports;
  return gKit.lastStatus;
}

void setAudioDeviceFactory(AudioDeviceFactory factory) { gKit.factory = factory; }

void setSoundSetupScreen(SoundSetupScreen screen) { gKit.setupScreen = screen; }

void resetSoundKit() {
  kitClose();
  gKit.started = false;
  gKit.useDevice = false;
  gKit.gainMillibel = 0;
  gKit.lastError = kKitOk;
  gKit.lastStatus = {};
  gKit.tap = nullptr;
  gKit.deviceMuted = false;
  resetPlayClock();
}

}  // namespace vrk
