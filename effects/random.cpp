// The shared pseudo-random generator.
#include "effects/random.h"

namespace vrk {

namespace {
constexpr uint32_t kRandMultiplier = 1103515245u;
constexpr uint32_t kRandIncrement = 12345u;
constexpr uint32_t kRandStart = 1u;
}  // namespace

uint32_t randState = kRandStart;

int rand() {
  randState = randState * kRandMultiplier + kRandIncrement;
  // The shift and mask drop the low 16 bits and the top bit, leaving 15 bits: 0 to 32767, never
  // negative as an int.
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

void resetRand() { randState = kRandStart; }

}  // namespace vrk
