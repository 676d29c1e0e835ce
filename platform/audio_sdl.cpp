// The SDL audio output: the device's thread pulls frames from the sound kit.
#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/page_hooks.h"
#include "platform/sdl_backends.h"

namespace vrk {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;  // frames per device pull

#ifdef __EMSCRIPTEN__
// In the browser SDL fills a ScriptProcessorNode, whose audioprocess events say when the
// buffer being filled will play. This wraps SDL's handler to keep, for the latest event, that
// playback time and the output frames before it, so the frame being heard can be worked out
// from the context's output timestamp. Returns 0 when there is no such node.
EM_JS(int, watchPlaybackTimes, (), {
  var SDL2 = Module['SDL2'];
  var node = SDL2 && SDL2.audio && SDL2.audio.scriptProcessorNode;
  if (!node || !node.onaudioprocess) return 0;
  var sdlHandler = node.onaudioprocess;
  var clock = { context: SDL2.audioContext, playbackTime: -1, outputStart: 0, output: 0 };
  Module['vrkAudioClock'] = clock;
  node.onaudioprocess = function(e) {
    clock.playbackTime = e.playbackTime;
    clock.outputStart = clock.output;
    clock.output += e.outputBuffer.length;
    sdlHandler(e);
  };
  return 1;
});

// Output frames heard by now, counted at `rate` frames a second from the first event; -1
// before the first event.
EM_JS(double, heardFrames, (int rate), {
  var clock = Module['vrkAudioClock'];
  if (!clock || clock.playbackTime < 0) return -1;
  var context = clock.context;
  var heard;
  var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime) {
    heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  } else {
    heard = context.currentTime - (context.baseLatency || 0) - (context.outputLatency || 0);
  }
  return (clock.outputStart + (heard - clock.playbackTime) * context.sampleRate) * rate / context.sampleRate;
});
#endif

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
#ifdef __EMSCRIPTEN__
    if (browserClock_) {
      const double heard = heardFrames(rate_);
      if (heard >= 0) {
        const double latency = static_cast<double>(pulledFrames_) - heard;
        return latency > 0 ? static_cast<int64_t>(latency) : 0;
      }
    }
#endif
    return 2 * static_cast<int64_t>(bufferFrames_);
  }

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
  pageNoteAudioPull(frames);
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
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    error = SDL_GetError();
    return false;
  }
  bufferFrames_ = obtained.samples;
#ifdef __EMSCRIPTEN__
  browserClock_ = watchPlaybackTimes() != 0;
#endif
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

}  // namespace

std::unique_ptr<AudioDevice> createSdlAudioDevice(int rate, AudioRender render, std::string& error) {
  // The program's own handlers stop the run on SIGINT and SIGTERM, in every mode alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_unique<SdlAudioDevice>(rate, render);
  if (!output->open(error)) return nullptr;
  return output;
}

}  // namespace vrk
