// The overlay's 5x7 font file, then every character drawn with it, partly off the edge.
#include <vector>

#include "fuzz_support.h"
#include "runtime/debug_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("vrkdata/font4x7.raw", data, size);
  std::vector<uint8_t> font(kFontBytes);
  if (!readFontFile(font.data())) return 0;
  for (uint8_t value : font) fuzz::require(value <= 1, "font pixels are ink or background");
  char text[256];
  for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
  text[255] = '\0';
  std::vector<uint16_t> pixels(64 * 16);
  drawTextOnto(pixels.data(), 64, 16, font.data(), -1, 1, text);
  return 0;
}
