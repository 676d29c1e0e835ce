// A small PCX writer: 8 bits per pixel, one plane, run-length encoded rows, and the
// 256-colour palette at the end behind its 0x0C marker.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/vrkdata/common.h"

namespace vrk::data {

std::vector<uint8_t> writePcx(const Indexed& pic);

}  // namespace vrk::data
