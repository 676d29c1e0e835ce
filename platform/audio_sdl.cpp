// The SDL audio output: the device's thread pulls frames from the sound kit.
#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/page_hooks.h"
#include "platform/sdl_backends.h"

namespace vrk {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;  // frames per device pull

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(int rate, AudioRender render) : rate_(rate), render_(render) {}
  ~SdlAudioDevice() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool open(std::string& error);
  void lock() override { SDL_LockAudioDevice(device_); }
  void unlock() override { SDL_UnlockAudioDevice(device_); }
  // Natively the frames of the buffer just pulled are heard after the one being played; in
  // the browser the context's own timing says which frame is heard.
  int64_t latencyFrames() override {
    if (browserClock_) {
      const double heard = pageHeardFrames(rate_);
      if (heard >= 0) {
        const double latency = static_cast<double>(pulledFrames_) - heard;
        return latency > 0 ? static_cast<int64_t>(latency) : 0;
      }
    }
    return 2 * static_cast<int64_t>(bufferFrames_);
  }
  int frameRate() override { return rate_; }

 private:
  static void pull(void* user, Uint8* stream, int bytes);

  int rate_;
  AudioRender render_;
  SDL_AudioDeviceID device_ = 0;
  int bufferFrames_ = kDeviceBufferFrames;
  int64_t pulledFrames_ = 0;  // frames pulled since the device opened
  bool browserClock_ = false;  // the browser's playback times are being kept
};

void SdlAudioDevice::pull(void* user, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlAudioDevice*>(user);
  const int frames = bytes / 4;
  pageNoteAudioPull(frames, self->rate_);
  self->pulledFrames_ += frames;
  self->render_(reinterpret_cast<int16_t*>(stream), frames);
}

bool SdlAudioDevice::open(std::string& error) {
  SDL_AudioSpec wanted{};
  wanted.freq = rate_;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = pull;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The page's audio context plays at its own rate. SDL's converter to another rate drops
  // the fraction of a frame left at the end of every buffer it converts, so the music would
  // play a little fast there and the frames pulled would run ahead of the frames heard
  // (by a third of a second within the show): the music is rendered at the context's rate
  // instead, and SDL only converts the sample format. The native device keeps the rate
  // asked for.
#ifdef __EMSCRIPTEN__
  const int allowedChanges = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
#else
  const int allowedChanges = 0;
#endif
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, allowedChanges);
  if (device_ == 0) {
    error = SDL_GetError();
    return false;
  }
  rate_ = obtained.freq;
  bufferFrames_ = obtained.samples;
  browserClock_ = pageWatchPlaybackTimes();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA, which SDL loads for its ALSA driver, prints its own lines on stderr when no sound
// card answers; the reason reaches the program's one line through SDL's error instead.
// The library stays loaded, so the handler holds when SDL opens it.
void quietenAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(ignoreAlsaMessage);
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> createSdlAudioDevice(int rate, AudioRender render, std::string& error) {
  // The program's own handlers stop the run on SIGINT and SIGTERM, in every mode alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_unique<SdlAudioDevice>(rate, render);
  if (!output->open(error)) return nullptr;
  return output;
}

}  // namespace vrk
