// Frame pipeline: culling tests, depth keys, the radix sort and the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/constants.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "engine/in_between.h"
#include "engine/pipeline.h"
#include "engine_fixtures.h"

namespace vrk {
namespace {

using namespace vrk::test;

template <typename T>
T* zeroed(size_t count) {
  return static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
}

// A scene built in code: a camera at the origin looking along +z (so view space equals
// world space), one mesh object whose vertices are given in view space, one material,
// optional omni lights, and frames frames with no motion.
struct PipelineScene {
  Scene s{};
  PipelineScene(const std::vector<float>& xyz, const std::vector<int>& abc, int renderType, int lights = 0,
                int frames = 1) {
    s.nbrframe = frames;
    s.nbrobj = 3 + lights;  // mesh, camera, target, lights
    s.object = zeroed<SceneObject>(s.nbrobj);
    for (int i = 0; i < s.nbrobj; ++i) {
      s.object[i].framePos = zeroed<float>(3 * frames);
      s.object[i].frameRot = zeroed<float>(3 * frames);
    }
    s.object[0].type = kObjectMesh;
    s.nbrcamera = 1;
    s.camera = zeroed<Camera>(1);
    s.camera[0].object = 1;
    s.camera[0].frameRoll = zeroed<float>(frames);
    s.camera[0].frameFov = zeroed<float>(frames);
    for (int f = 0; f < frames; ++f) s.camera[0].frameFov[f] = 45.0f;
    s.cameraTarget = zeroed<CameraTarget>(1);
    s.cameraTarget[0].object = 2;
    s.cameraTarget[0].pos[2] = 10.0f;
    s.nbrmaterial = 1;
    s.material = zeroed<Material>(1);
    s.material[0].renderType = renderType;
    s.nbrmesh = 1;
    s.mesh = zeroed<Mesh>(1);
    Mesh& mesh = s.mesh[0];
    mesh.nbrvertex = static_cast<int32_t>(xyz.size() / 3);
    mesh.vertex = zeroed<Vertex>(mesh.nbrvertex);
    for (int v = 0; v < mesh.nbrvertex; ++v) std::copy_n(&xyz[3 * v], 3, mesh.vertex[v].pos);
    mesh.nbrface = static_cast<int32_t>(abc.size() / 3);
    mesh.face = zeroed<Face>(mesh.nbrface);
    for (int f = 0; f < mesh.nbrface; ++f) {
      mesh.face[f].a = abc[3 * f];
      mesh.face[f].b = abc[3 * f + 1];
      mesh.face[f].c = abc[3 * f + 2];
    }
    s.nbrface = mesh.nbrface;
    s.nbromni = lights;
    s.omniLight = zeroed<OmniLight>(lights);
    for (int i = 0; i < lights; ++i) {
      s.omniLight[i].object = 3 + i;
      s.omniLight[i].active = 1;
      s.omniLight[i].sortItem.kind = kSortOmniLight;
    }
    s.bsortBuffer1 = zeroed<SortEntry>(s.nbrface + s.nbromni);
    s.bsortBuffer2 = zeroed<SortEntry>(s.nbrface + s.nbromni);
    currentScene = &s;
  }
  ~PipelineScene() { freeSceneArrays(s); }
};

// A triangle at depth z facing the camera (counter-clockwise on the screen), offset by dx.
std::vector<float> triangleAt(float za, float zb, float zc, float dx = 0.0f) {
  return {-1.0f + dx, 1.0f, za, 1.0f + dx, 1.0f, zb, 1.0f + dx, -1.0f, zc};
}

class Pipeline : public testing::Test {
 protected:
  void SetUp() override {
    resetEngineForTest();
    setScreenValues(320, 240, 15);
    fogDistance = 512000.0f;
  }
  void TearDown() override { resetFramebuffer(); }
};

TEST_F(Pipeline, CullTestsTable) {
  struct Case {
    const char* label;
    std::vector<float> xyz;
    std::vector<int> abc;
    int renderType;
    bool kept;
    uint32_t key;
  } cases[] = {
      {"in view", triangleAt(10.9f, 10.9f, 10.9f), {0, 1, 2}, 2, true, 65545},
      {"all behind depth 1", triangleAt(0.9f, 0.5f, 0.99f), {0, 1, 2}, 2, false, 0},
      {"one vertex at depth 1", triangleAt(1.0f, 0.5f, 0.5f), {0, 1, 2}, 2, true, 0},
      {"all beyond the fog distance", triangleAt(600.0f, 700.0f, 800.0f), {0, 1, 2}, 2, false, 0},
      {"one vertex before the fog distance", triangleAt(499.0f, 700.0f, 800.0f), {0, 1, 2}, 2, true, 65535 + 666},
      {"entirely left of the view", triangleAt(10.0f, 10.0f, 10.0f, -30.0f), {0, 1, 2}, 2, false, 0},
      {"straddles the left edge", triangleAt(10.0f, 10.0f, 10.0f, -5.4f), {0, 1, 2}, 2, true, 65545},
      {"back-facing", triangleAt(10.0f, 10.0f, 10.0f), {2, 1, 0}, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    resetEngineForTest();
    setScreenValues(320, 240, 15);
    fogDistance = 500.0f;
    PipelineScene scene(c.xyz, c.abc, c.renderType);
    renderSceneFrame();
    ASSERT_EQ(scene.s.nbrsort, c.kept ? 1 : 0);
    if (c.kept) {
      if (c.key) {
        EXPECT_EQ(scene.s.bsortBuffer1[0].key, c.key);
      }
      EXPECT_EQ(faceOfSortItem(scene.s.bsortBuffer1[0].item), &scene.s.mesh[0].face[0]);
      EXPECT_GT(scene.s.mesh[0].face[0].orientation, 0.0f);
    }
  }
}

TEST_F(Pipeline, SortKeyTruncatesStepByStep) {
  EXPECT_EQ(faceSortKey(10.9f, 10.9f, 10.9f), 65545u);  // (((10 + 10.9) -> 20) + 10.9 -> 30) / 3
  EXPECT_EQ(faceSortKey(-1.5f, -1.5f, -1.5f), 65535u - 1);
  EXPECT_EQ(faceSortKey(1e30f, 1.0f, 1.0f), static_cast<uint32_t>(INT32_MAX / 3) + 65535u);
  EXPECT_EQ(truncToIntSaturating(-2.9f), -2);
  EXPECT_EQ(truncToIntSaturating(NAN), 0);
}

TEST_F(Pipeline, FlareBeforeFaceOfEqualKeyStaysFirst) {
  PipelineScene scene(triangleAt(10.9f, 10.9f, 10.9f), {0, 1, 2}, 2, 1);
  scene.s.omniLight[0].pos[2] = 10.5f;  // key trunc(10.5) + 65535 = 65545, as the face
  renderSceneFrame();
  ASSERT_EQ(scene.s.nbrsort, 2);
  EXPECT_EQ(scene.s.bsortBuffer1[0].key, 65545u);
  EXPECT_EQ(scene.s.bsortBuffer1[1].key, 65545u);
  EXPECT_EQ(scene.s.bsortBuffer1[0].item->kind, kSortOmniLight);
  EXPECT_EQ(omniOfSortItem(scene.s.bsortBuffer1[0].item), &scene.s.omniLight[0]);
  EXPECT_EQ(scene.s.bsortBuffer1[1].item->kind, kSortFace);
  // Projection of the light: centre plus x / z times the scale.
  EXPECT_FLOAT_EQ(scene.s.omniLight[0].sx, centerX);
  EXPECT_FLOAT_EQ(projectionScale, std::sqrt(320.0f * 240.0f) / (2.0f * std::tan(45.0f * 3.14159265f / 180.0f * 0.5f)));
}

TEST_F(Pipeline, TwoSidedFaceTurnsAround) {
  for (int type : {2, 12, 13}) {
    SCOPED_TRACE(type);
    PipelineScene scene(triangleAt(10.0f, 10.0f, 10.0f), {2, 1, 0}, type);
    renderSceneFrame();
    EXPECT_EQ(scene.s.nbrsort, 0);  // missing in the frame in which it turns away
    renderSceneFrame();
    const bool twoSided = type != 2;
    EXPECT_EQ(scene.s.nbrsort, twoSided ? 1 : 0);
    EXPECT_EQ(scene.s.mesh[0].face[0].a, twoSided ? 0 : 2);
  }
}

TEST_F(Pipeline, TrackHidesObjectsButNotFlares) {
  PipelineScene scene(triangleAt(10.0f, 10.0f, 10.0f), {0, 1, 2}, 2, 1, 2);
  scene.s.omniLight[0].pos[2] = 20.0f;
  scene.s.precaBuffer = zeroed<int32_t*>(scene.s.nbrobj);
  for (int i = 0; i < scene.s.nbrobj; ++i) scene.s.precaBuffer[i] = zeroed<int32_t>(2);
  scene.s.precaBuffer[0][1] = 1;  // the mesh is visible in frame 1 only
  scene.s.precaBuffer[3][0] = 0;  // the light's flag is not looked at
  scene.s.trackLoaded = 1;
  currentFrame = 0;
  renderSceneFrame();
  ASSERT_EQ(scene.s.nbrsort, 1);
  EXPECT_EQ(scene.s.bsortBuffer1[0].item->kind, kSortOmniLight);
  currentFrame = 1;
  renderSceneFrame();
  EXPECT_EQ(scene.s.nbrsort, 2);
}

TEST_F(Pipeline, RadixSortIsOrderedAndStable) {
  // Keys with every byte in play, many equal keys, and items that remember their order.
  const struct {
    const char* label;
    int count;
    uint32_t mask;
  } cases[] = {{"empty", 0, 0xFFFFFFFFu}, {"one", 1, 0xFFFFFFFFu}, {"all bytes", 4000, 0xFFFFFFFFu},
               {"few distinct keys", 3000, 0x01010101u}, {"high byte only", 500, 0xFF000000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Scene s{};
    s.bsortBuffer1 = zeroed<SortEntry>(c.count);
    s.bsortBuffer2 = zeroed<SortEntry>(c.count);
    std::vector<SortItem> items(c.count + 1);
    std::vector<SortEntry> reference;
    uint32_t state = 12345;
    for (int i = 0; i < c.count; ++i) {
      state = state * 1103515245u + 12345u;
      const uint32_t key = (state ^ (state << 7) ^ (state >> 11)) & c.mask;
      s.bsortBuffer1[i] = {key, &items[i]};
      reference.push_back(s.bsortBuffer1[i]);
    }
    s.nbrsort = c.count;
    currentScene = &s;
    radixSort();
    std::stable_sort(reference.begin(), reference.end(),
                     [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
    for (int i = 0; i < c.count; ++i) {
      ASSERT_EQ(s.bsortBuffer1[i].key, reference[i].key) << i;
      ASSERT_EQ(s.bsortBuffer1[i].item, reference[i].item) << i;
    }
    std::free(s.bsortBuffer1);
    std::free(s.bsortBuffer2);
  }
}

TEST_F(Pipeline, CameraLooksAtItsTargetWithRoll) {
  PipelineScene scene({0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}, {0, 1, 2}, 2);
  scene.s.camera[0].pos[0] = 0.0f;
  scene.s.camera[0].pos[2] = -10.0f;
  scene.s.cameraTarget[0].pos[2] = 0.0f;
  scene.s.camera[0].frameRoll[0] = 90.0f;
  renderSceneFrame();
  const Vertex* v = scene.s.mesh[0].vertex;
  EXPECT_NEAR(v[0].view[2], 10.0f, 1e-5);  // the target lies straight ahead
  EXPECT_NEAR(v[0].view[0], 0.0f, 1e-5);
  // Rolled by 90 degrees, world x becomes view y.
  EXPECT_NEAR(std::fabs(v[1].view[1]), 1.0f, 1e-5);
  EXPECT_NEAR(v[1].view[0], 0.0f, 1e-5);
  // A target straight above the eye gives yaw 0 and a pitch of -pi/2, and goes on.
  scene.s.cameraTarget[0].pos[1] = -10.0f;
  scene.s.cameraTarget[0].pos[2] = -10.0f;
  EXPECT_NO_THROW(renderSceneFrame());
}

TEST_F(Pipeline, PitchOfExactlyOneStops) {
  const float s1 = std::sin(1.0f), c1 = std::cos(1.0f);
  if (std::asin(s1 / std::sqrt(s1 * s1 + c1 * c1)) != 1.0f) GTEST_SKIP() << "no exact pitch of 1 on this libm";
  PipelineScene scene(triangleAt(10.0f, 10.0f, 10.0f), {0, 1, 2}, 2);
  scene.s.cameraTarget[0].pos[1] = s1;
  scene.s.cameraTarget[0].pos[2] = c1;
  try {
    renderSceneFrame();
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "asin\n");
  }
}

TEST_F(Pipeline, ObjectTransformRotatesAboutFixedAxes) {
  float m[3][3];
  eulerToMatrix(0.3f, -0.7f, 1.1f, 0, m);
  // R = Rz x Ry x Rx applied to column vectors.
  auto rx = [](double a, double v[3]) { double y = v[1], z = v[2]; v[1] = std::cos(a) * y - std::sin(a) * z; v[2] = std::sin(a) * y + std::cos(a) * z; };
  auto ry = [](double a, double v[3]) { double x = v[0], z = v[2]; v[0] = std::cos(a) * x + std::sin(a) * z; v[2] = -std::sin(a) * x + std::cos(a) * z; };
  auto rz = [](double a, double v[3]) { double x = v[0], y = v[1]; v[0] = std::cos(a) * x - std::sin(a) * y; v[1] = std::sin(a) * x + std::cos(a) * y; };
  for (int column = 0; column < 3; ++column) {
    double v[3] = {0, 0, 0};
    v[column] = 1;
    rx(0.3, v);
    ry(-0.7, v);
    rz(1.1, v);
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(m[row][column], v[row], 1e-6) << row << "," << column;
  }
}

TEST_F(Pipeline, FrameOutsideTheSceneIsRefused) {
  PipelineScene scene(triangleAt(10.0f, 10.0f, 10.0f), {0, 1, 2}, 2);
  currentFrame = 1;
  EXPECT_THROW(renderSceneFrame(), FatalError);
  currentFrame = 0;
  cameraIndex = 1;
  EXPECT_THROW(renderSceneFrame(), FatalError);
}

// Smooth motion: between two expanded frames each moving value of a scene goes from the
// one to the other, so a vertex's projected place moves steadily from its place at the
// frame to its place at the next, never beyond either, and the in-between at fraction 0
// is the frame itself.
TEST_F(Pipeline, InBetweenFramesLieBetweenTheirNeighbours) {
  struct Case {
    const char* label;
    void (*move)(Scene& s);  // frame 1 differs from frame 0
  } cases[] = {
      {"object moves", [](Scene& s) { s.object[0].framePos[3] = 3.0f, s.object[0].framePos[4] = -2.0f; }},
      {"object turns about z", [](Scene& s) { s.object[0].frameRot[5] = 0.8f; }},
      {"object turns across half a turn",
       [](Scene& s) { s.object[0].frameRot[2] = 3.0f, s.object[0].frameRot[5] = -3.0f; }},
      {"camera moves", [](Scene& s) { s.object[1].framePos[3] = 2.0f, s.object[1].framePos[5] = 4.0f; }},
      {"target moves", [](Scene& s) { s.object[2].framePos[4] = 5.0f; }},
      {"camera rolls", [](Scene& s) { s.camera[0].frameRoll[1] = 20.0f; }},
      {"camera rolls across a whole turn",
       [](Scene& s) { s.camera[0].frameRoll[0] = 350.0f, s.camera[0].frameRoll[1] = 10.0f; }},
      {"field of view widens", [](Scene& s) { s.camera[0].frameFov[1] = 70.0f; }},
  };
  const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One vertex off the object's centre, ten units ahead of the camera; no case turns it
    // past an axis, so each of its screen coordinates moves one way.
    PipelineScene scene({1.0f, 0.5f, 0.0f, 2.0f, 0.5f, 0.0f, 1.0f, 1.5f, 0.0f}, {0, 1, 2}, 2, 0, 2);
    scene.s.object[0].framePos[2] = scene.s.object[0].framePos[5] = 10.0f;
    c.move(scene.s);
    auto placeAt = [&](int32_t frame, float fraction) {
      currentFrame = frame;
      frameFraction = fraction;
      renderSceneFrame();
      frameFraction = 0.0f;
      const Vertex& v = scene.s.mesh[0].vertex[0];
      return std::pair<float, float>{v.sx, v.sy};
    };
    const auto next = placeAt(1, 0.0f);
    const auto first = placeAt(0, 0.0f);
    EXPECT_TRUE(first != next) << "the case moves nothing";
    auto previous = first;
    for (float fraction : fractions) {
      const auto place = placeAt(0, fraction);
      // Monotone: each step goes the same way as the whole move, or stays.
      EXPECT_GE((place.first - previous.first) * (next.first - first.first), 0.0f) << fraction;
      EXPECT_GE((place.second - previous.second) * (next.second - first.second), 0.0f) << fraction;
      EXPECT_GE(place.first, std::min(first.first, next.first) - 1e-3f);
      EXPECT_LE(place.first, std::max(first.first, next.first) + 1e-3f);
      EXPECT_GE(place.second, std::min(first.second, next.second) - 1e-3f);
      EXPECT_LE(place.second, std::max(first.second, next.second) + 1e-3f);
      previous = place;
    }
    EXPECT_EQ(placeAt(0, 0.0f), first);
    // The last frame has no next: a fraction draws it as it is.
    EXPECT_EQ(placeAt(1, 0.5f), next);
  }
}

TEST(InBetween, AnglesTakeTheShortWayRound) {
  struct Case {
    float a, b, t, period, expected;
  } cases[] = {
      {350.0f, 10.0f, 0.5f, 360.0f, 360.0f},     // through 0, not back through 180
      {10.0f, 350.0f, 0.5f, 360.0f, 0.0f},
      {10.0f, 50.0f, 0.25f, 360.0f, 20.0f},      // no wrap: a plain line
      {3.0f, -3.0f, 0.5f, 2.0f * kPiF, kPiF},    // radians, across half a turn
      {-3.0f, 3.0f, 0.5f, 2.0f * kPiF, -kPiF},
      {0.0f, 720.0f + 30.0f, 1.0f, 360.0f, 30.0f},  // whole turns between keys are left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " to " << c.b << " at " << c.t);
    EXPECT_NEAR(interpolateAngle(c.a, c.b, c.t, c.period), c.expected, 1e-4f);
  }
  EXPECT_EQ(interpolate(2.0f, 6.0f, 0.25f), 3.0f);
}

}  // namespace
}  // namespace vrk
