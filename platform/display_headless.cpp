// The display without a window: the last presented frame kept in memory.
#include "platform/display.h"

namespace vrk {

void HeadlessDisplay::setMode(int width, int height, int /*bpp*/) {
  frame_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 0);
}

void HeadlessDisplay::present(const uint8_t* pixels, int width, int height, int /*bpp*/) {
  if (keepFrames_) frame_.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
  ++presented_;
}

}  // namespace vrk
