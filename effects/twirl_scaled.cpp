// The twirl tables and loop of a frame of any scale.
#include "effects/twirl_scaled.h"

#include <vector>

#include "core/errors.h"
#include "effects/fpu_math.h"
#include "effects/mixing.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {
namespace {

// A pixel's place, packed in 32 bits so a frame's worth streams through the cache in a third
// of the room of three words: its row of the offsets table (angle x radii + distance) in the
// low bits, its 320x240 distance (held at the last bend entry, which the loop would do) above.
constexpr int kPlaceBits = 19;
constexpr uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
static_assert(kTwirlAngles * kTwirlRadii * kMaxRemasterScale <= (1 << kPlaceBits), "a place fits its bits");
static_assert(kTwirlBendEntries <= (1 << (32 - kPlaceBits)), "a bend index fits its bits");

struct ScaledTwirl {
  int pixels = 0;
  int radii = 0;                  // distances per angle: kTwirlRadii x scale
  std::vector<uint32_t> places;   // per pixel: angle x radii + distance | 320x240 distance << kPlaceBits
  std::vector<int32_t> offsets;   // 360 x radii: frame offset at angle a, distance k
};

ScaledTwirl gTwirl;

}  // namespace

void buildScaledTwirl(int width, int height, int scale) {
  if (width <= 0 || height <= 0 || scale < 1 || scale > kMaxRemasterScale) fatalError("Init failure - buildScaledTwirl\n");
  const int pixels = width * height;
  gTwirl.pixels = pixels;
  gTwirl.radii = kTwirlRadii * scale;
  gTwirl.places.resize(static_cast<size_t>(pixels));
  gTwirl.offsets.resize(static_cast<size_t>(kTwirlAngles) * gTwirl.radii);

  const int halfW = width / 2, halfH = height / 2;
  uint32_t* place = gTwirl.places.data();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const TwirlPolar polar = twirlPolarOf(column - halfW, row - halfH);
      const int32_t distance = polar.distance;
      const int32_t bendDistance = distance / scale < kTwirlBendEntries ? distance / scale : kTwirlBendEntries - 1;
      const int32_t sample = distance < gTwirl.radii ? distance : gTwirl.radii - 1;
      *place++ = static_cast<uint32_t>(polar.angle * gTwirl.radii + sample) |
                 static_cast<uint32_t>(bendDistance) << kPlaceBits;
    }
  }
  const int64_t e = pixels;
  for (int a = 0; a < kTwirlAngles; ++a) {
    for (int k = 0; k < gTwirl.radii; ++k) {
      const int64_t sy = static_cast<int64_t>(scaledSinDegrees(static_cast<float>(k), static_cast<float>(a)));
      const int64_t sx = static_cast<int64_t>(scaledCosDegrees(static_cast<float>(k), static_cast<float>(a)));
      const int64_t offset = width * sy + sx + e / 2 + halfW + e;
      gTwirl.offsets[static_cast<size_t>(a) * gTwirl.radii + k] = static_cast<int32_t>(((offset % e) + e) % e);
    }
  }
}

int scaledTwirlPixels() { return gTwirl.pixels; }

void twirlScaled(uint16_t* out, const uint16_t* source, int phase) {
  if (drawingSkipped) return;
  if (!twirlBend || gTwirl.pixels == 0) fatalError("twirlScaled - no twirl tables\n");
  const int start = phase < 0 ? 0 : (phase > kTwirlBendEntries - 1 ? kTwirlBendEntries - 1 : phase);
  // This phase's turn at each 320x240 distance, as a step through the offsets table: whole
  // turns taken off, so a place plus its step passes the table's end at most once.
  const uint32_t tableSize = static_cast<uint32_t>(kTwirlAngles * gTwirl.radii);
  uint32_t steps[kTwirlBendEntries];
  for (int d = 0; d < kTwirlBendEntries; ++d) {
    const int32_t bend = twirlBend[start + d < kTwirlBendEntries ? start + d : kTwirlBendEntries - 1];
    steps[d] = static_cast<uint32_t>((bend % kTwirlAngles + kTwirlAngles) % kTwirlAngles * gTwirl.radii);
  }
  const uint32_t* places = gTwirl.places.data();
  const int32_t* offsets = gTwirl.offsets.data();
  for (int i = 0; i < gTwirl.pixels; ++i) {
    const uint32_t place = places[i];
    uint32_t entry = (place & kPlaceMask) + steps[place >> kPlaceBits];
    if (entry >= tableSize) entry -= tableSize;
    out[i] = source[offsets[entry]];
  }
}

void resetScaledTwirl() { gTwirl = ScaledTwirl{}; }

}  // namespace vrk
