// The SDL audio output: the device's thread pulls frames from the sound kit.
#include <SDL.h>

#include "platform/sdl_backends.h"

namespace vrk {
namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;  // frames per device pull

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(SDL_AudioDeviceID device, int bufferFrames) : device_(device), bufferFrames_(bufferFrames) {}
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void lock() override { SDL_LockAudioDevice(device_); }
  void unlock() override { SDL_UnlockAudioDevice(device_); }
  // The frames of the buffer just pulled are heard after the one being played.
  int64_t latencyFrames() override { return 2 * static_cast<int64_t>(bufferFrames_); }

 private:
  SDL_AudioDeviceID device_;
  int bufferFrames_;
};

void pullFrames(void* user, Uint8* stream, int bytes) {
  const auto render = reinterpret_cast<AudioRender>(user);
  render(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

}  // namespace

std::unique_ptr<AudioDevice> createSdlAudioDevice(int rate, AudioRender render, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.callback = pullFrames;
  wanted.userdata = reinterpret_cast<void*>(render);
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto output = std::make_unique<SdlAudioDevice>(device, obtained.samples);
  SDL_PauseAudioDevice(device, 0);
  return output;
}

}  // namespace vrk
