// Colour tables (65536 RGB555 words) and raw 8-bit textures.
#include <cstdlib>
#include <vector>

#include "effects/raycast.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("table.raw", data, size);
  // The same input is read both as a 65536-entry colour table and as raw texture frames. A fatal
  // report from either ends only that call.
  std::vector<uint16_t> table(65536);
  fuzz::runReader([&] { loadColorTable(table.data(), static_cast<int>(table.size()), "table.raw"); });
  uint8_t* texels = nullptr;
  fuzz::runReader([&] { loadRawTexture(&texels, kRawTextureBytes * kTunnelTextureFrames, "table.raw"); });
  std::free(texels);
  return 0;
}
