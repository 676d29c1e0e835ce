// The twirl tables and loop of a frame of any scale.
#include "effects/twirl_scaled.h"

#include <vector>

#include "core/errors.h"
#include "effects/fpu_math.h"
#include "effects/mixing.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

struct ScaledTwirl {
  int pixels = 0;
  int radii = 0;                  // distances per angle: kTwirlRadii x scale
  std::vector<int32_t> polar;     // per pixel: 320x240 distance, angle in whole degrees, distance
  std::vector<int32_t> offsets;   // 360 x radii: frame offset at angle a, distance k
};

ScaledTwirl gTwirl;

}  // namespace

void buildScaledTwirl(int width, int height, int scale) {
  if (width <= 0 || height <= 0 || scale < 1) fatalError("Init failure - buildScaledTwirl\n");
  const int pixels = width * height;
  gTwirl.pixels = pixels;
  gTwirl.radii = kTwirlRadii * scale;
  gTwirl.polar.resize(static_cast<size_t>(pixels) * 3);
  gTwirl.offsets.resize(static_cast<size_t>(kTwirlAngles) * gTwirl.radii);

  const int halfW = width / 2, halfH = height / 2;
  int32_t* polar = gTwirl.polar.data();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const TwirlPolar place = twirlPolarOf(column - halfW, row - halfH);
      const int32_t distance = place.distance;
      *polar++ = distance / scale;
      *polar++ = place.angle;
      *polar++ = distance < gTwirl.radii ? distance : gTwirl.radii - 1;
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
  const int32_t* polar = gTwirl.polar.data();
  const int32_t* offsets = gTwirl.offsets.data();
  const int radii = gTwirl.radii;
  for (int i = 0; i < gTwirl.pixels; ++i, polar += 3) {
    const int32_t bendIndex = start + polar[0] < kTwirlBendEntries ? start + polar[0] : kTwirlBendEntries - 1;
    const int32_t angle = (polar[1] + twirlBend[bendIndex]) % kTwirlAngles;
    out[i] = source[offsets[angle * radii + polar[2]]];
  }
}

void resetScaledTwirl() { gTwirl = ScaledTwirl{}; }

}  // namespace vrk
