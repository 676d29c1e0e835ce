// Track expansion: the spline through the keys, frame-rate factor, limits and reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/keyframer.h"
#include "engine/read3ds.h"
#include "engine_fixtures.h"

namespace vrk {
namespace {

// A scene record with one plain object (position keys, rotation keys) and one camera.
struct TrackScene {
  Scene s{};
  explicit TrackScene(int32_t frames) {
    s.nbrframe = frames;
    s.nbrobj = 1;
    s.object = static_cast<SceneObject*>(std::calloc(1, sizeof(SceneObject)));
    s.nbrcamera = 1;
    s.camera = static_cast<Camera*>(std::calloc(1, sizeof(Camera)));
  }
  ~TrackScene() { freeSceneArrays(s); }
  void setPositions(const std::vector<std::pair<int, float>>& keys) {
    SceneObject& o = s.object[0];
    o.nbr_track_key = static_cast<int32_t>(keys.size());
    o.posKey = static_cast<PosKey*>(std::calloc(keys.size() + 1, sizeof(PosKey)));
    for (size_t i = 0; i < keys.size(); ++i) {
      o.posKey[i].header.keyFrame = keys[i].first;
      o.posKey[i].x = keys[i].second;
      o.posKey[i].y = 2.0f * keys[i].second;
    }
  }
  float x(int frame) const { return s.object[0].framePos[3 * frame]; }
};

TEST(Keyframer, SplineThroughKeysTable) {
  struct Case {
    const char* label;
    int32_t frames;
    int factor;
    std::vector<std::pair<int, float>> keys;
    std::vector<std::pair<int, float>> expected;  // frame, x offset from the first key
  } cases[] = {
      {"one key: offset 0 everywhere", 10, 1, {{0, 7.0f}}, {{0, 0.0f}, {5, 0.0f}, {9, 0.0f}}},
      {"keys 0 and 10 of 20 frames reach the second value at 10", 20, 1, {{0, 0.0f}, {10, 1.0f}},
       {{0, 0.0f}, {10, 1.0f}}},
      {"factor 2 gives 40 frames, second key at 20", 20, 2, {{0, 0.0f}, {10, 1.0f}}, {{0, 0.0f}, {20, 1.0f}}},
      {"first key at frame 5 starts at output 0; last 5 entries stay 0", 20, 1, {{5, 3.0f}, {10, 4.0f}},
       {{0, 0.0f}, {5, 1.0f}, {15, 0.0f}, {19, 0.0f}}},
      {"two keys at one frame: span 0 skipped, the second starts", 20, 1, {{0, 0.0f}, {0, 5.0f}, {10, 1.0f}},
       {{0, 5.0f}, {10, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TrackScene t(c.frames);
    t.setPositions(c.keys);
    expandTracks(t.s, c.factor);
    EXPECT_EQ(t.s.nbrframe, c.frames * c.factor);
    for (const auto& [frame, x] : c.expected) {
      EXPECT_FLOAT_EQ(t.x(frame), x) << "frame " << frame;
      EXPECT_FLOAT_EQ(t.s.object[0].framePos[3 * frame + 1], 2.0f * x) << "frame " << frame;
    }
    EXPECT_EQ(t.s.camera[0].frameFov[0], 45.0f);  // no field-of-view track
    EXPECT_EQ(t.s.camera[0].frameRoll[c.frames * c.factor - 1], 0.0f);
  }
}

// Keys 0 and 10 of 20 frames: the curve overshoots the second value after frame 10 and
// comes back toward it at the end, matching the reduced tangent formulas.
TEST(Keyframer, OvershootAfterLastKeyMatchesFormula) {
  TrackScene t(20);
  t.setPositions({{0, 0.0f}, {10, 1.0f}});
  expandTracks(t.s, 1);
  // Tangents: DD(0) = 1.5 - 0.25 = 1.25; DD(1) = 0.5; DS(2) = -0.25.
  auto hermite = [](double u, double p0, double p1, double dd, double ds) {
    return (2 * u * u * u - 3 * u * u + 1) * p0 + (-2 * u * u * u + 3 * u * u) * p1 + (u * u * u - 2 * u * u + u) * dd +
           (u * u * u - u * u) * ds;
  };
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE(f);
    const double expected = f < 10 ? hermite(f / 10.0, 0, 1, 1.25, 0.5) : hermite((f - 10) / 10.0, 1, 1, 0.5, -0.25);
    EXPECT_NEAR(t.x(f), expected, 1e-5);
  }
  EXPECT_GT(t.x(15), 1.0f);
  EXPECT_GT(t.x(19), 1.0f);
  EXPECT_LT(t.x(19), t.x(15));
}

TEST(Keyframer, SplineValuesOfKeysAreIgnored) {
  TrackScene plain(20), shaped(20);
  plain.setPositions({{0, 0.0f}, {10, 1.0f}});
  shaped.setPositions({{0, 0.0f}, {10, 1.0f}});
  KeyHeader& h = shaped.s.object[0].posKey[1].header;
  h.tension = 0.5f;
  h.continuity = -0.3f;
  h.bias = 0.2f;
  h.easeTo = 1.0f;
  shaped.s.object[0].posKey[0].header.easeFrom = 1.0f;
  expandTracks(plain.s, 1);
  expandTracks(shaped.s, 1);
  for (int f = 0; f < 20; ++f) EXPECT_EQ(plain.x(f), shaped.x(f)) << f;
}

TEST(Keyframer, EaseAndTangentFormulas) {
  EXPECT_EQ(easeParameter(0.3f, 0.0f, 0.0f), 0.3f);
  // a = b = 0.5: k = 1; below a the curve is 2u^2, above 1 - b it is 1 - 2(1-u)^2.
  EXPECT_FLOAT_EQ(easeParameter(0.25f, 0.5f, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(easeParameter(0.75f, 0.5f, 0.5f), 0.875f);
  // a + b > 1 is scaled down to a sum of 1.
  EXPECT_FLOAT_EQ(easeParameter(0.25f, 1.0f, 1.0f), 0.125f);
  // With tension, continuity and bias an inner key follows the full formula.
  WorkKey keys[3] = {};
  const float frames[3] = {0, 10, 30};
  const float values[3] = {0, 4, 6};
  for (int i = 0; i < 3; ++i) {
    keys[i].keyFrame = frames[i];
    keys[i].value[0] = values[i];
  }
  keys[1].tension = 0.5f;
  keys[1].continuity = -0.5f;
  keys[1].bias = 0.25f;
  computeTangents(keys, 3);
  const double dt = 15, fp = 10 / dt + 0.5 - 0.5 * (10 / dt), fn = 20 / dt + 0.5 - 0.5 * (20 / dt);
  const double tm = 0.25, cm = 1.5, cp = 0.5, bm = 0.75, bp = 1.25;
  EXPECT_NEAR(keys[1].ds[0], tm * cm * bp * fp * 4 + tm * cp * bm * fp * 2, 1e-5);
  EXPECT_NEAR(keys[1].dd[0], tm * cp * bp * fn * 4 + tm * cm * bm * fn * 2, 1e-5);
  // Two keys: straight tangents scaled by (1 - tension).
  WorkKey two[2] = {};
  two[1].keyFrame = 5;
  two[1].value[0] = 2;
  two[0].tension = 0.5f;
  computeTangents(two, 2);
  EXPECT_FLOAT_EQ(two[0].dd[0], 1.0f);
  EXPECT_FLOAT_EQ(two[1].ds[0], 2.0f);
}

TEST(Keyframer, KeysBeyondTheEndAreDropped) {
  TrackScene t(10);
  t.setPositions({{0, 0.0f}, {50, 1.0f}});  // second key after the end of the animation
  expandTracks(t.s, 1);
  EXPECT_EQ(t.s.nbrframe, 10);
  EXPECT_EQ(t.x(0), 0.0f);
  EXPECT_NE(t.x(9), 0.0f);  // the first segment fills every frame
}

TEST(Keyframer, TooManyKeysReport) {
  TrackScene t(10);
  std::vector<std::pair<int, float>> keys(kMaxTrackKeys + 1, {0, 0.0f});
  t.setPositions(keys);
  copyName(t.s.object[0].name, "Box01");
  try {
    expandTracks(t.s, 1);
    FAIL() << "no report";
  } catch (const SceneReaderError& e) {
    EXPECT_EQ(e.message,
              ".VRK. - 3D Studio Reader Error Handler -\n"
              "  Too much Key for the current track\n"
              "  Object:0 name:Box01  nbr_track_key:2049 nbr_rot_key:0\n"
              "  Maximum limite --> 2048\n"
              "Program Aborted\n");
  }
}

TEST(Keyframer, ImpossibleFrameCountReportsFailedAllocation) {
  TrackScene t(-5);
  copyName(t.s.object[0].name, "Box01");
  try {
    expandTracks(t.s, 1);
    FAIL() << "no report";
  } catch (const SceneReaderError& e) {
    EXPECT_EQ(e.message,
              ".VRK. - 3D Studio Reader Error Handler -\n"
              "  Failed to allocated track position\n"
              "  Object:0 name:Box01\n"
              "  ! -5 frames wanted !\n"
              "Engine stopped\n");
  }
}

}  // namespace
}  // namespace vrk
