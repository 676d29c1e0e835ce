// The serial and mixi still pictures of the second music block.
#pragma once

#include <cstdint>

namespace vrk {

extern uint16_t* serialPicture;  // "serial": 320 x 240 RGB555, freed by the second serial run
extern uint16_t* mixiPicture;    // "mixi": 320 x 200 RGB555

constexpr uint32_t kSerialEndPosition = 14;  // the second serial run holds until this position
constexpr uint32_t kMixiEndPosition = 35;    // the mixi picture shows until this position

// Releases nothing; restores the start values above (tests).
void resetSerialMixi();

}  // namespace vrk
