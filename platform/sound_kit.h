// Our sound kit: XM playback through libopenmpt, with the operations the music glue
// calls. Every operation returns non-zero (true, a handle) on success and leaves an error
// code for kitErrorMessage otherwise. Without an audio device the playing module is still
// rendered, one tick's worth of frames per delivered tick, so its position advances with
// the show's clock; with a device the device pulls the audio and the reported position
// is the one being heard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vrk {

constexpr int kMixRate = 48000;  // output frames per second

struct KitModule;  // a loaded module
struct KitPlay;    // a playing module

struct KitPlayStatus {
  uint32_t position;  // order-list position
  uint32_t pattern;   // pattern number at that position
  uint32_t row;       // row within the pattern
  uint32_t syncInfo;  // last sync command value (always 0: XM has none)
  uint32_t songLoopCount;  // times the song wrapped to its restart position
};

enum KitError : int {
  kKitOk = 0,
  kKitErrorNotStarted = 1,
  kKitErrorFileOpen = 2,
  kKitErrorBadModule = 3,
  kKitErrorBadHandle = 4,
  kKitErrorNotPlaying = 5,
};

using KitTimerCallback = void (*)();

bool kitStartup();
// The set-up screen: choose the output. False when the user left it (error code 0).
bool kitConfig();
unsigned kitGetDisplayRefreshRate();  // millihertz
bool kitInit();
// Stops the output and frees every module still loaded.
bool kitClose();
bool kitSetTimerCallbacks(unsigned rate, bool displaySync, KitTimerCallback preVR, KitTimerCallback immVR,
                          KitTimerCallback inVR);
bool kitRemoveTimerCallbacks();
// Throws std::bad_alloc when memory runs out while the module is read or prepared.
KitModule* kitLoadModule(const char* fileName);
KitPlay* kitPlayModule(KitModule* module, bool loop);
bool kitStopModule(KitPlay* play);
bool kitFreeModule(KitModule* module);
bool kitSetAmplification(unsigned percent);
bool kitGetPlayStatus(KitPlay* play, KitPlayStatus* status);
// Position 0, the pattern at position 0 and row 0 of a loaded module.
bool kitGetStartStatus(KitModule* module, KitPlayStatus* status);
int kitLastError();
const char* kitErrorMessage(int code);

// One display refresh, called by the platform clock: renders that tick's audio when
// there is no device, then calls the installed before-retrace callback.
void kitTick();
// Timer rate installed by kitSetTimerCallbacks (millihertz), or 0.
unsigned kitTimerRate();
// Frames rendered without a device since the module started (for tests and captures).
uint64_t kitRenderedFrames();
// The play status kitGetPlayStatus last reported (the music position the picture shows),
// and in *reports how many statuses it has reported since start-up.
KitPlayStatus kitLastPlayStatus(uint64_t* reports);

// Receives each tick's music as kitTick renders it without a device (or with the device
// muted), silence while no module plays; for captures. nullptr removes it.
using KitAudioTap = void (*)(const int16_t* stereo, int frames);
void setKitAudioTap(KitAudioTap tap);
// Muted: the device plays silence and pulls nothing, and the ticks render the music as
// without a device (a paused show delivers no ticks, so its music stands still).
void kitSetDeviceMuted(bool muted);

// An audio device that pulls 16-bit stereo frames from the kit on its own thread.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void lock() = 0;    // keeps the pull thread out while the kit changes state
  virtual void unlock() = 0;
  // Frames between the last frame pulled and the one heard now.
  virtual int64_t latencyFrames() = 0;
  // Frames a second the device pulls and plays (kMixRate unless it plays at its own rate):
  // the kit renders the music at this rate, so every frame pulled is one frame heard.
  virtual int frameRate() = 0;
};
using AudioRender = void (*)(int16_t* stereo, int frames);
// `rate` is the rate wanted; a device may play at its own (frameRate).
using AudioDeviceFactory = std::unique_ptr<AudioDevice> (*)(int rate, AudioRender render, std::string& error);
// The SDL backend registers its factory; without one there is never a device.
void setAudioDeviceFactory(AudioDeviceFactory factory);

// The set-up screen kitConfig shows: sets useDevice to the chosen output, false when the
// user left. The program installs its screen; without one the preselection (sound unless
// soundMode is 0) is accepted at once.
using SoundSetupScreen = bool (*)(bool& useDevice);
void setSoundSetupScreen(SoundSetupScreen screen);

// Closes the kit (modules, audio device, timer) and restores its start state, except for
// what the program installs once at start-up: the audio device factory and the set-up
// screen stay installed, and the count of status reports keeps rising (a watcher never
// sees an old count again).
void resetSoundKit();

}  // namespace vrk
