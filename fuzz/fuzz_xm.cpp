// XM modules through the sound kit without an audio device: load, play a few dozen
// ticks of rendered audio, read the play status, stop and free.
#include "fuzz_support.h"
#include "platform/sound_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  static const bool started = kitStartup() && kitConfig() && kitInit();
  fuzz::require(started, "sound kit starts without a device");
  fuzz::writeInput("music.xm", data, size);
  KitModule* module = kitLoadModule("music.xm");
  if (!module) return 0;
  KitPlayStatus status{};
  kitGetStartStatus(module, &status);
  if (KitPlay* play = kitPlayModule(module, true)) {
    for (int tick = 0; tick < 40; ++tick) kitTick();
    kitGetPlayStatus(play, &status);
    kitStopModule(play);
  }
  kitFreeModule(module);
  return 0;
}
