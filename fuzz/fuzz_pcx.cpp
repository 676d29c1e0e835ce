// PCX pictures: into new buffers, and into a 256x256 texture buffer the caller gives.
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "image/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("picture.pcx", data, size);
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  fuzz::runReader([&] { vrk_loadPCX("picture.pcx", &surface, &palette); });
  std::free(surface);
  std::free(palette);
  std::vector<uint8_t> texture(256 * 256);
  std::vector<uint8_t> texturePalette(768);
  uint8_t* given = texture.data();
  uint8_t* givenPalette = texturePalette.data();
  fuzz::runReader([&] { vrk_loadPCX("picture.pcx", &given, &givenPalette, texture.size()); });
  return 0;
}
