// Packed pictures: every input read as a 15-bit 320x240 picture and as an 8-bit 256x256
// texture with its palette.
#include <cstdlib>

#include "fuzz_support.h"
#include "image/vpk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("picture.vpk", data, size);
  uint16_t* picture15 = nullptr;
  fuzz::runReader([&] { vrk_loadPackedRaw_15bpp(&picture15, "picture.vpk", 320 * 240 * 2); });
  std::free(picture15);
  uint8_t* palette = nullptr;
  uint8_t* picture8 = nullptr;
  fuzz::runReader([&] { vrk_loadPackedRaw_8bpp(&palette, &picture8, "picture.vpk", 256 * 256); });
  std::free(palette);
  std::free(picture8);
  return 0;
}
