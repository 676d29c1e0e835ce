// Deterministic instrument synthesis for the generated modules. Everything is built
// from basic IEEE double arithmetic (no libm), an exact sine table and an integer
// noise generator, so the samples are the same bytes on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/vrkmusic/xm_writer.h"

namespace vrk::music {

// Samples are made at 4 x 8363 Hz, so a relative note of +24 plays them at their own
// rate when the pattern holds C-4 (note 49).
constexpr int kSynthRate = 33452;
constexpr int8_t kSynthRelativeNote = 24;
// Pitched waveforms repeat every 128 samples: 33452 / 128 = 261.3 Hz, middle C.
constexpr int kCyclePeriod = 128;

// exp(x) from a Taylor series with range halving; only + - * / are used.
double deterministicExp(double x);
// sin(2 pi turns), from the exact table with linear interpolation.
double sineTurns(double turns);

// Integer noise: the classic LCG, result in [-1, 1).
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<int32_t>(state_)) / 2147483648.0;
  }

 private:
  uint32_t state_;
};

// The instrument set shared by all four modules, in instrument order (1-based in
// patterns; see InstrumentId).
enum InstrumentId : uint8_t {
  kKick = 1,
  kSnare,
  kClosedHat,
  kOpenHat,
  kClap,
  kCrash,
  kBass,
  kReese,
  kLead,
  kPad,
  kPluck,
  kStab,
  kBell,
  kBoom,
  kRiser,
  kInstrumentCount = kRiser
};

std::vector<XmInstrument> buildInstruments();

}  // namespace vrk::music
