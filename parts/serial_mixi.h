// The serial and mixi still pictures of the second music block.
#pragma once

#include <cstdint>

namespace vrk {

// State of the serial and mixi picture parts.
struct SerialMixiState {
  uint16_t* serialPicture = nullptr;  // "serial": 320 x 240 RGB555, freed by the second serial run
  uint16_t* mixiPicture = nullptr;    // "mixi": 320 x 200 RGB555
};
extern SerialMixiState serialMixiPart;  // the one instance

constexpr uint32_t kSerialEndPosition = 14;  // the second serial run holds until this position
constexpr uint32_t kMixiEndPosition = 35;    // the mixi picture shows until this position

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadSerialPicture();
void runSerialPictureFirst();
void runSerialPictureSecond();
void loadMixiPicture();
void runMixiPicture();
void freeMixiPicture();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetSerialMixi();

}  // namespace vrk
