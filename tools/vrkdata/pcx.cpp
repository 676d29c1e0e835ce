// PCX writer (ZSoft version 5, RLE).
#include "tools/vrkdata/pcx.h"

namespace vrk::data {

std::vector<uint8_t> writePcx(const Indexed& pic) {
  std::vector<uint8_t> out(128, 0);
  const int bytesPerLine = (pic.width + 1) & ~1;  // the format pads rows to an even count
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version 3.0 with a 256-colour palette
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel
  auto put16 = [&out](size_t at, int value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  put16(8, pic.width - 1);
  put16(10, pic.height - 1);
  put16(12, 72);
  put16(14, 72);
  out[65] = 1;  // planes
  put16(66, bytesPerLine);
  put16(68, 1);  // colour palette
  for (int y = 0; y < pic.height; ++y) {
    const uint8_t* row = pic.index.data() + static_cast<size_t>(y) * pic.width;
    int x = 0;
    while (x < bytesPerLine) {
      const uint8_t value = x < pic.width ? row[x] : 0;
      int run = 1;
      while (x + run < bytesPerLine && run < 63 && (x + run < pic.width ? row[x + run] : 0) == value) ++run;
      if (run > 1 || value >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(value);
      x += run;
    }
  }
  out.push_back(0x0C);
  out.insert(out.end(), pic.palette.begin(), pic.palette.end());
  return out;
}

}  // namespace vrk::data
