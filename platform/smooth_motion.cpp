// The presentation times of smooth motion and the in-between frames of a tick.
#include "platform/smooth_motion.h"

#include <algorithm>

namespace vrk {
namespace {

constexpr int64_t kTickMillihertz = 70000;  // ticks per second, in millihertz

struct SmoothState {
  int rate = 0;                   // presentations per second, millihertz; 0: off
  bool counting = false;          // the first presentation has been shown
  int64_t originTick = 0;         // the tick of presentation 0
  int64_t nextIndex = 0;          // the first presentation not yet shown
  std::vector<std::vector<uint8_t>> held;  // in-between frames of the next frame presented
  size_t heldCount = 0;           // how many of held are in use
};

SmoothState gSmooth;

// True when presentation index falls before tick (both counted from the origin).
bool before(int64_t index, int64_t tick) {
  return index * kTickMillihertz < (tick - gSmooth.originTick) * gSmooth.rate;
}

// The first presentation at or after tick.
int64_t firstAtOrAfter(int64_t tick) {
  const int64_t span = (tick - gSmooth.originTick) * gSmooth.rate;
  if (span <= 0) return 0;
  return (span + kTickMillihertz - 1) / kTickMillihertz;
}

float fractionOf(int64_t index, int64_t tick) {
  const int64_t past = index * kTickMillihertz - (tick - gSmooth.originTick) * gSmooth.rate;
  return static_cast<float>(static_cast<double>(past) / static_cast<double>(gSmooth.rate));
}

}  // namespace

void setSmoothRate(int millihertz) {
  if (millihertz == gSmooth.rate) return;
  gSmooth.rate = millihertz > 0 ? millihertz : 0;
  gSmooth.counting = false;
  gSmooth.nextIndex = 0;
}

int smoothRate() { return gSmooth.rate; }

int presentationFractions(int64_t tick, float* fractions, int most) {
  if (gSmooth.rate <= 0) return 0;
  if (!gSmooth.counting) {
    // The count starts at the first frame presented.
    int count = 0;
    for (int64_t k = 0; count < most && k * kTickMillihertz < gSmooth.rate; ++k) {
      fractions[count++] = static_cast<float>(static_cast<double>(k * kTickMillihertz) / gSmooth.rate);
    }
    return count;
  }
  int count = 0;
  int64_t index = std::max(gSmooth.nextIndex, firstAtOrAfter(tick));
  for (; count < most && before(index, tick + 1); ++index) fractions[count++] = fractionOf(index, tick);
  return count;
}

void holdInBetweenFrame(const uint8_t* pixels, int width, int height) {
  if (!pixels) return;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
  if (gSmooth.held.size() <= gSmooth.heldCount) gSmooth.held.emplace_back();
  gSmooth.held[gSmooth.heldCount++].assign(pixels, pixels + bytes);
}

void dropInBetweenFrames() { gSmooth.heldCount = 0; }

int presentAtPresentationTimes(int64_t tick, const uint8_t* pixels, const std::function<void(const Presentation&)>& show,
                               bool lateFrameCatchesUp) {
  if (!gSmooth.counting) {
    gSmooth.counting = true;
    gSmooth.originTick = tick;
    gSmooth.nextIndex = 0;
  }
  // Presentation times the frames skipped (a load, a late frame) are not shown.
  const int64_t first = firstAtOrAfter(tick);
  if (gSmooth.nextIndex < first) gSmooth.nextIndex = lateFrameCatchesUp ? first - 1 : first;
  int shown = 0;
  for (; before(gSmooth.nextIndex, tick + 1); ++gSmooth.nextIndex, ++shown) {
    const size_t inBetween = static_cast<size_t>(shown) - 1;
    const uint8_t* frame = shown > 0 && inBetween < gSmooth.heldCount ? gSmooth.held[inBetween].data() : pixels;
    show({gSmooth.nextIndex, std::max(fractionOf(gSmooth.nextIndex, tick), 0.0f), frame});
  }
  gSmooth.heldCount = 0;
  return shown;
}

void resetSmoothMotion() { gSmooth = SmoothState{}; }

}  // namespace vrk
