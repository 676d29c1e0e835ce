// Face and polygon clipping: corners handed on, carried attributes, and no pixel outside the
// view rectangle for triangles crossing every side of it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/rasterize.h"
#include "raster/wire.h"
#include "raster_fixture.h"

namespace vrk::test {
namespace {

// One triangle as handed on by the clipper, its three corners copied at call time so the test
// reads them after the caller's vertices change or go out of scope.
struct Call {
  Vertex corner[3];
};
// Shared by recordCall and every test here; cleared in SetUp and before each case, so its size
// counts the triangles of one clip call.
std::vector<Call> calls;

// Installed as both polygonProc and triangleProc, so each triangle the clippers hand on lands here
// in order and no pixel is drawn.
void recordCall(Vertex* a, Vertex* b, Vertex* c) { calls.push_back({{*a, *b, *c}}); }

class ClipTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    calls.clear();
    polygonProc = recordCall;
    triangleProc = recordCall;
  }
  SceneBuilder scene;
  // Each call adds a render type 2 face to the same builder and installs it with no textures and
  // an empty draw list. The returned pointer points into the faces vector, so it holds only until
  // the next face() call.
  Face* face(const float (&p)[3][5]) {
    const int f = scene.addFace(scene.addMaterial(2), p);
    scene.install(nullptr, {});
    return &scene.faces[f];
  }
};

TEST_F(ClipTest, OneVertexBehindTheNearPlaneGivesTwoTriangles) {
  Face* f = face({{0, 0, 0.5f, 0, 0}, {1, 0, 2, 30, 0}, {0, 1, 2, 0, 30}});
  nearClipUV(f);
  ASSERT_EQ(calls.size(), 2u);
  // Corners: the cut of a-b, b, c, the cut of c-a; both triangles start at the first.
  const Vertex& cutAB = calls[0].corner[0];
  EXPECT_EQ(cutAB.view[2], 1.0f);
  // Trace: a is at depth 0.5 and b at 2, so the near plane at 1 lies a third of the way along a-b;
  // u goes 0 to 30, giving 10, and x goes 0 to 1, giving 1/3.
  EXPECT_FLOAT_EQ(cutAB.u, 10.0f);  // t = (1 - 0.5) / (2 - 0.5)
  EXPECT_FLOAT_EQ(cutAB.view[0], 1.0f / 3.0f);
  // The cut lies at depth 1, so its screen x is the centre 160 plus projectionScale 160 times x /
  // z = 1/3.
  EXPECT_FLOAT_EQ(cutAB.sx, 160.0f + 160.0f / 3.0f);
  EXPECT_EQ(calls[0].corner[1].u, 30.0f);
  EXPECT_EQ(calls[1].corner[0].sx, cutAB.sx);
  EXPECT_EQ(calls[1].corner[1].v, 30.0f);
  const Vertex& cutCA = calls[1].corner[2];
  EXPECT_EQ(cutCA.view[2], 1.0f);
  EXPECT_FLOAT_EQ(cutCA.v, 10.0f);  // from c: t = (1 - 2) / (0.5 - 2)
  // Along c-a, y goes from 1 to 0 at t = 2/3, leaving 1/3 at depth 1, so sy is 120 + 160/3.
  EXPECT_FLOAT_EQ(cutCA.sy, 120.0f + 160.0f / 3.0f);
}

// A face wholly at 0.999 is dropped. A vertex at exactly 1.0 counts as in front, so the second
// face, with its other two vertices behind the plane, still gives one triangle.
TEST_F(ClipTest, NearPlaneIsInclusive) {
  nearClipUV(face({{0, 0, 0.999f, 0, 0}, {1, 0, 0.999f, 0, 0}, {0, 1, 0.999f, 0, 0}}));
  EXPECT_EQ(calls.size(), 0u);
  nearClipUV(face({{0, 0, 1.0f, 0, 0}, {1, 0, 0.5f, 0, 0}, {0, 1, 0.5f, 0, 0}}));
  EXPECT_EQ(calls.size(), 1u);
}

// All three vertices past fogDistance 1000 give nothing. With two at 500 and one at 1500, both cut
// edges end at 1000, and the fog level is depth times fogScale: 500 * 0.255 = 127.5, and 1000 *
// 0.255 = 255 at the cut.
TEST_F(ClipTest, FarPlaneCutsAtFogDistanceWithLevel255) {
  fogDistance = 1000.0f;
  fogScale = 255.0f / fogDistance;
  nearFarClipUV(face({{0, 0, 1500, 0, 0}, {1, 0, 1500, 0, 0}, {0, 1, 1500, 0, 0}}));
  EXPECT_EQ(calls.size(), 0u);
  nearFarClipUV(face({{0, 0, 500, 0, 0}, {10, 0, 500, 0, 0}, {0, 10, 1500, 0, 0}}));
  ASSERT_EQ(calls.size(), 2u);  // four corners, fanned from the first
  EXPECT_FLOAT_EQ(calls[0].corner[0].intensity[3], 127.5f);
  EXPECT_FLOAT_EQ(calls[1].corner[1].view[2], 1000.0f);
  EXPECT_FLOAT_EQ(calls[1].corner[1].intensity[3], 255.0f);
  EXPECT_FLOAT_EQ(calls[1].corner[2].intensity[3], 255.0f);
}

TEST_F(ClipTest, ViewRectangleCorners) {
  struct Case {
    const char* name;
    float p[3][2];
    size_t triangles;
  } cases[] = {
      {"inside", {{10, 10}, {10, 50}, {50, 50}}, 1},
      {"vertex on the top edge", {{10, 0}, {10, 50}, {50, 50}}, 1},
      {"corners on the view's edges", {{0, 0}, {0, 240}, {320, 240}}, 1},
      {"left of the view", {{-50, 10}, {-50, 50}, {-10, 50}}, 0},
      {"contains the view", {{160, -1000}, {-1000, 1000}, {1000, 1000}}, 2},
      // Cuts three corners of the view and keeps the fourth: seven corners.
      {"seven corners", {{160, -120}, {-80, 120}, {1440, 1160}}, 5},
  };
  // A view-filling triangle leaves the rectangle's four corners, two triangles; seven corners fan
  // into five. Each handed-on triangle must also count as one filler call.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Vertex a = screenVertex(c.p[0][0], c.p[0][1]), b = screenVertex(c.p[1][0], c.p[1][1]),
           d = screenVertex(c.p[2][0], c.p[2][1]);
    const uint32_t fillsBefore = fillerCalls;
    clipPolygonUV(&a, &b, &d);
    ASSERT_EQ(calls.size(), c.triangles);
    EXPECT_EQ(fillerCalls - fillsBefore, c.triangles);
    if (c.triangles == 1 && c.p[0][1] != 0) {  // handed on unchanged, in order
      EXPECT_EQ(calls[0].corner[0].sx, a.sx);
      EXPECT_EQ(calls[0].corner[1].sy, b.sy);
      EXPECT_EQ(calls[0].corner[2].sx, d.sx);
    }
    // Every triangle of a case fans from the same first corner, and every corner lies in 0..320 by
    // 0..240, with the edges counting as inside.
    for (const Call& call : calls) {
      EXPECT_EQ(call.corner[0].sx, calls[0].corner[0].sx);
      for (const Vertex& v : call.corner) {
        EXPECT_TRUE(v.sx >= 0 && v.sx <= 320 && v.sy >= 0 && v.sy <= 240) << v.sx << " " << v.sy;
      }
    }
  }
  // The vertex on the top edge stays the first corner, at y = 0, and the third vertex stays the
  // last.
  calls.clear();
  Vertex a = screenVertex(10, 0), b = screenVertex(10, 50), d = screenVertex(50, 50);
  clipPolygonUV(&a, &b, &d);
  EXPECT_EQ(calls[0].corner[0].sy, 0.0f);
  EXPECT_EQ(calls[0].corner[2].sx, 50.0f);
}

// With a at depth 4, u = 8 and v = 4, the spare members hold 1/z = 0.25, u/z = 2 and v/z = 1.
TEST_F(ClipTest, PerspectiveMembersPrepareValuesOverDepth) {
  Vertex a = screenVertex(10, 10, 8, 4), b = screenVertex(10, 50, 0, 0), c = screenVertex(50, 50, 0, 0);
  a.view[2] = 4.0f;
  clipPolygonPersp(&a, &b, &c);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].corner[0].spare[2], 0.25f);
  EXPECT_EQ(calls[0].corner[0].spare[0], 2.0f);
  EXPECT_EQ(calls[0].corner[0].spare[1], 1.0f);
}

// Every render type, drawn from random faces and flares that cross the sides of a view
// rectangle inside the back buffer, leaves the pixels around the rectangle untouched.
class GuardBandTest : public RasterTest {
 protected:
  // Slots 0 to 2 are 16-bit and slot 3 is the 8-bit texture with a fog table, which the fog render
  // types read.
  TextureBlock textures{3, 1};
  void SetUp() override {
    RasterTest::SetUp();
    // Every texel value is odd, so none is 0.
    for (int i = 0; i < 3; ++i) paintTexture(textures.slot(i), [](int u, int v) { return (u ^ v) | 1; });
    std::memset(textures.slot(3)->pixels8, 9, 65536);
    for (int i = 0; i < 65536; ++i) textures.slot(3)->fogTable[i] = 0x0155;
    // The same bounds as the inside test in expectGuardUntouched, with the maxima exclusive there.
    viewXMin = 40;
    viewXMax = 280;
    viewYMin = 30;
    viewYMax = 210;
    updateProjectionCenter();
    lineIntensity = 3;
  }
  // Any changed pixel outside the rectangle fails at once with its position. At least one pixel
  // inside must change, so a run that draws nothing cannot pass.
  void expectGuardUntouched(const char* what) {
    int inside = 0;
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool in = x >= 40 && x < 280 && y >= 30 && y < 210;
        if (in) {
          inside += pixel(x, y) != kBackground;
        } else {
          ASSERT_EQ(pixel(x, y), kBackground) << what << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_GT(inside, 0) << what;
  }
};

// Runs 13 fillers through 6 polygon clippers, 300 random triangles each in both windings. The
// fixed seed makes every run draw the same triangles, which reach 100 pixels past each side of the
// buffer.
TEST_F(GuardBandTest, ScreenTrianglesThroughEveryFiller) {
  const TriangleProc fillers[] = {fillFlat, fillFlatPreview, fillTexture, fillEnv, fillTextureAdd,
                                  fillEnvAdd, fillTextureEnv, fillTextureMask, fillPersp, fillPerspAdd,
                                  fillPerspMask, fillTextureFog, fillPerspFog};
  const PolygonProc polygons[] = {clipPolygonUV, clipPolygonEnv, clipPolygonUVEnv, clipPolygonPersp,
                                  clipPolygonUVFog, clipPolygonPerspFog};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-100, 420), y(-100, 340), t(-300, 600), depth(1, 30);
  flatColor = 0x7FFF;
  for (TriangleProc filler : fillers) {
    const bool fog = filler == fillTextureFog || filler == fillPerspFog;
    currentTexture = textures.slot(fog ? 3 : 0);
    secondTexture = textures.slot(1);
    triangleProc = filler;
    for (PolygonProc polygon : polygons) {
      for (int i = 0; i < 300; ++i) {
        Vertex v[3];
        for (Vertex& p : v) {
          p = screenVertex(x(rng), y(rng), t(rng), t(rng));
          p.view[2] = depth(rng);
          p.viewNormal[0] = t(rng);
          p.viewNormal[1] = t(rng);
          p.intensity[3] = depth(rng) * 8;
        }
        polygon(&v[0], &v[1], &v[2]);
        polygon(&v[0], &v[2], &v[1]);  // both windings
      }
    }
    expectGuardUntouched("filler");
  }
}

// Lines of both kinds with endpoints from -400 to 700 cross every side of the view.
TEST_F(GuardBandTest, LinesAndWholeFacesOfEveryRenderType) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coordinate(-400, 700);
  for (int i = 0; i < 2000; ++i) {
    clipLine(static_cast<int32_t>(coordinate(rng)), static_cast<int32_t>(coordinate(rng)),
             static_cast<int32_t>(coordinate(rng)), static_cast<int32_t>(coordinate(rng)));
    drawThickLine(coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng));
  }
  expectGuardUntouched("lines");

  const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 20, 22, 23, 50};
  std::uniform_real_distribution<float> spread(-30, 30), depth(0.3f, 25), texel(-100, 400);
  // Depths of 0.3 to 25 with fogDistance 15 make faces cross both the near plane at 1 and the far
  // plane.
  fogDistance = 15.0f;
  SceneBuilder scene;
  for (int type : types) {
    const bool fog = type == 22 || type == 23;
    const int material = scene.addMaterial(type, fog ? 3 : 0, 1, 0x03E0);
    for (int i = 0; i < 200; ++i) {
      float p[3][5];
      for (auto& q : p) {
        const float z = depth(rng);
        // Scaling x and y by z keeps x / z within ±3, which projectionScale 160 turns into up to
        // 480 pixels from the centre, past every side of the view.
        q[0] = spread(rng) * z / 10;
        q[1] = spread(rng) * z / 10;
        q[2] = z;
        q[3] = texel(rng);
        q[4] = texel(rng);
      }
      scene.addFace(material, p);
    }
  }
  // The light sits near the view's top right corner. Being last in the order, it is drawn first.
  OmniLight light{};
  light.sortItem.kind = kSortOmniLight;
  light.view[2] = 2.0f;
  light.sx = 270;
  light.sy = 40;
  light.radius1 = 1.0f;
  light.scaleX = light.scaleY = 1.0f;
  light.lensMap = 0;
  std::vector<SortItem*> order;
  for (Face& f : scene.faces) order.push_back(&f.sortItem);
  order.push_back(&light.sortItem);
  // Each pass reinstalls the same order; the faces vector never resizes, so its sort item pointers
  // stay valid. Swapping a and c makes the second pass draw every face in reversed winding.
  for (int pass = 0; pass < 2; ++pass) {
    scene.install(&textures, order);
    rasterizeScene();
    // Faces seen from behind: the same faces in the reversed winding.
    for (Face& f : scene.faces) std::swap(f.a, f.c);
  }
  expectGuardUntouched("faces");
}

}  // namespace
}  // namespace vrk::test
