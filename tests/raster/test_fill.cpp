// Triangle fillers: which pixels each family fills (edge walker, winding, span range rules)
// and what each writes there.
#include <gtest/gtest.h>

#include "raster/fillers.h"
#include "raster/span.h"
#include "raster_fixture.h"

namespace vrk::test {
namespace {

// Fills the values the polygon routines prepare: perspective values at depth 1 and a fog level.
Vertex prepared(float sx, float sy, float u = 0, float v = 0, float fog = 0) {
  Vertex p = screenVertex(sx, sy, u, v);
  p.spare[2] = 1.0f;
  p.spare[0] = u;
  p.spare[1] = v;
  p.intensity[3] = fog;
  return p;
}

enum class Range { kFloor, kCeiling, kPersp };

struct Filler {
  const char* name;
  TriangleProc proc;
  Range range;
};

const Filler kFillers[] = {
    {"fillFlat", fillFlat, Range::kFloor},
    {"fillFlatPreview", fillFlatPreview, Range::kFloor},
    {"fillTexture", fillTexture, Range::kCeiling},
    {"fillEnv", fillEnv, Range::kCeiling},
    {"fillTextureAdd", fillTextureAdd, Range::kFloor},
    {"fillEnvAdd", fillEnvAdd, Range::kFloor},
    {"fillTextureEnv", fillTextureEnv, Range::kFloor},
    {"fillTextureMask", fillTextureMask, Range::kCeiling},
    {"fillTextureFog", fillTextureFog, Range::kCeiling},
    {"fillPersp", fillPersp, Range::kPersp},
    {"fillPerspAdd", fillPerspAdd, Range::kPersp},
    {"fillPerspMask", fillPerspMask, Range::kPersp},
    {"fillPerspFog", fillPerspFog, Range::kPersp},
};

class FillTest : public RasterTest {
 protected:
  // Slot 0: texture, slot 1: its mask (all opaque) and environment map, slot 2: 8-bit.
  TextureBlock textures{2, 1};
  void SetUp() override {
    RasterTest::SetUp();
    paintTexture(textures.slot(0), [](int, int) { return 0x0421; });
    paintTexture(textures.slot(1), [](int, int) { return 0x0001; });
    std::memset(textures.slot(2)->pixels8, 5, 65536);
    for (int i = 0; i < 65536; ++i) textures.slot(2)->fogTable[i] = 0x0777;
    flatColor = 0x7FFF;
  }
  void selectTextures(const Filler& f) {
    const bool fog = f.proc == fillTextureFog || f.proc == fillPerspFog;
    currentTexture = textures.slot(fog ? 2 : 0);
    secondTexture = textures.slot(1);
  }
  void draw(const Filler& f, Vertex a, Vertex b, Vertex c) {
    selectTextures(f);
    f.proc(&a, &b, &c);
  }
};

TEST_F(FillTest, SmallTriangleCoversTheSamePixelsInEveryFamily) {
  // Rows 2 to 5 of a right triangle; the row of the lowest vertex is not drawn.
  const char* expected =
      "........\n"
      "........\n"
      "........\n"
      "..#.....\n"
      "..##....\n"
      "..###...\n"
      "........\n"
      "........\n";
  for (const Filler& f : kFillers) {
    SCOPED_TRACE(f.name);
    fill(kBackground);
    draw(f, prepared(2, 2), prepared(2, 6), prepared(6, 6));
    EXPECT_EQ(changedArea(0, 0, 8, 8), expected);
  }
}

TEST_F(FillTest, ReversedWindingDrawsNothing) {
  for (const Filler& f : kFillers) {
    SCOPED_TRACE(f.name);
    fill(kBackground);
    draw(f, prepared(10, 10), prepared(5, 20), prepared(15, 20));
    EXPECT_EQ(changedCount(), 45);
    fill(kBackground);
    draw(f, prepared(10, 10), prepared(15, 20), prepared(5, 20));
    EXPECT_EQ(changedCount(), 0);
    // Three vertices in one row.
    draw(f, prepared(10, 10), prepared(5, 10.5f), prepared(15, 10.9f));
    EXPECT_EQ(changedCount(), 0);
  }
}

TEST_F(FillTest, SpanRangeRules) {
  // Row 11 runs from x = 10.5 to x = 20.0; row 10 is empty.
  const char* expected[] = {
      /* floor   */ "..........##########....\n",
      /* ceiling */ "..........#########.....\n",
      /* persp   */ "...........#########....\n",
  };
  for (const Filler& f : kFillers) {
    SCOPED_TRACE(f.name);
    fill(kBackground);
    draw(f, prepared(10.5f, 10), prepared(10.5f, 12), prepared(29.5f, 12));
    EXPECT_EQ(changedArea(0, 10, 24, 1), "........................\n");
    EXPECT_EQ(changedArea(0, 11, 24, 1), expected[static_cast<int>(f.range)]);
    EXPECT_EQ(changedCount(), f.range == Range::kFloor ? 10 : 9);
  }
}

TEST_F(FillTest, FlatFloorRuleOnFractionalEdges) {
  // Left x 10.9, right x 11.2 on row 11: pixel 10 only.
  Vertex a = prepared(10.9f, 10), b = prepared(10.9f, 12), c = prepared(11.5f, 12);
  fillFlat(&a, &b, &c);
  EXPECT_EQ(changedArea(8, 11, 6, 1), "..#...\n");
  EXPECT_EQ(changedCount(), 1);
  fill(kBackground);
  // Left x 10.2, right x 10.9: nothing.
  a = prepared(10.2f, 10);
  b = prepared(10.2f, 12);
  c = prepared(11.6f, 12);
  fillFlat(&a, &b, &c);
  EXPECT_EQ(changedCount(), 0);
}

TEST_F(FillTest, AffineTextureStepsFromTheLeftEdge) {
  // texel(u, v) = u + 256 v: a row shows which texels it sampled.
  paintTexture(textures.slot(0), [](int u, int v) { return u + 256 * v; });
  currentTexture = textures.slot(0);
  // Row 11: u from 250 at x = 10 to 266 at x = 26 (wrapping after texel 255), v = 3.
  Vertex a = prepared(10, 10, 250, 3), b = prepared(10, 12, 250, 3), c = prepared(42, 12, 282, 3);
  fillTexture(&a, &b, &c);
  for (int x = 10; x < 26; ++x) EXPECT_EQ(pixel(x, 11), ((250 + x - 10) & 255) + 256 * 3) << x;
}

TEST_F(FillTest, AdditiveFillersSaturate) {
  struct Case {
    TriangleProc proc;
    uint16_t below, expected;
  } cases[] = {
      {fillTextureAdd, 0x7FFF, 0x7FFF},
      {fillTextureAdd, 0x0000, 0x0421},
      {fillPerspAdd, 0x7FFF, 0x7FFF},
      {fillPerspAdd, 0x0000, 0x0421},
      {fillEnvAdd, 0x0000, 0x0421},
  };
  currentTexture = textures.slot(0);
  for (const Case& c : cases) {
    fill(c.below);
    Vertex a = prepared(2, 2), b = prepared(2, 6), d = prepared(6, 6);
    c.proc(&a, &b, &d);
    EXPECT_EQ(pixel(2, 5) & 0x7FFF, c.expected);  // bit 15 may carry the red overflow
    EXPECT_EQ(pixel(5, 5), c.below);
  }
}

TEST_F(FillTest, TextureEnvAddsTheSecondTexture) {
  currentTexture = textures.slot(0);
  secondTexture = textures.slot(1);
  paintTexture(textures.slot(1), [](int, int) { return 0x0000; });
  Vertex a = prepared(2, 2), b = prepared(2, 6), c = prepared(6, 6);
  fillTextureEnv(&a, &b, &c);
  EXPECT_EQ(pixel(3, 5), 0x0421);  // black environment: the plain texture
  paintTexture(textures.slot(1), [](int, int) { return 0x0421; });
  fillTextureEnv(&a, &b, &c);
  EXPECT_EQ(pixel(3, 5), 0x0842);
}

TEST_F(FillTest, MaskIsReadWhereTheNextPixelSamples) {
  paintTexture(textures.slot(0), [](int u, int) { return 0x0100 + u; });
  // Transparent only at texel column 13.
  paintTexture(textures.slot(1), [](int u, int) { return u == 13 ? 0 : 1; });
  currentTexture = textures.slot(0);
  secondTexture = textures.slot(1);
  // Row 11: x 10 to 20, u = x.
  Vertex a = prepared(10, 10, 10, 0), b = prepared(10, 12, 10, 0), c = prepared(30, 12, 30, 0);
  fillTextureMask(&a, &b, &c);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(pixel(x, 11), x == 12 ? kBackground : 0x0100 + x) << x;
  fill(kBackground);
  fillPerspMask(&a, &b, &c);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(pixel(x, 11), x == 12 ? kBackground : 0x0100 + x) << x;
}

TEST_F(FillTest, MaskPlaneIsTheTextureStoredAfterTheCurrentOne) {
  secondTexture = textures.slot(1);
  EXPECT_EQ(maskPlaneOf(textures.slot(0)), textures.slot(1)->pixels16);
  // Found among the scene's slots when the second texture is another one.
  secondTexture = nullptr;
  EXPECT_EQ(maskPlaneOf(textures.slot(0)), nullptr);
  SceneBuilder scene;
  scene.install(&textures, {});
  EXPECT_EQ(maskPlaneOf(textures.slot(0)), textures.slot(1)->pixels16);
  // Without such a texture (the last 16-bit slot) there is no mask and the texture is opaque.
  EXPECT_EQ(maskPlaneOf(textures.slot(1)), nullptr);
  currentTexture = textures.slot(1);
  Vertex a = prepared(2, 2), b = prepared(2, 6), c = prepared(6, 6);
  fillTextureMask(&a, &b, &c);
  EXPECT_EQ(pixel(2, 5), 0x0001);
}

TEST_F(FillTest, FogLevelsAcrossOneSpan) {
  Texture* t = textures.slot(2);
  std::memset(t->pixels8, 7, 65536);
  for (int i = 0; i < 65536; ++i) t->fogTable[i] = static_cast<uint16_t>(i);
  currentTexture = t;
  // Row 1: x from 0 to 256, fog level from 0 to 255.
  Vertex a = prepared(0, 0, 0, 0, 0), b = prepared(0, 2, 0, 0, 0), c = prepared(512, 2, 0, 0, 510);
  fillTextureFog(&a, &b, &c);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(pixel(x, 1), 0x0700 + (255 * x) / 256) << x;
  EXPECT_EQ(pixel(256, 1), kBackground);
}

TEST_F(FillTest, EqualFogLevelsGiveOneLevel) {
  Texture* t = textures.slot(2);
  for (int i = 0; i < 65536; ++i) t->fogTable[i] = static_cast<uint16_t>(i);
  currentTexture = t;
  for (TriangleProc proc : {fillTextureFog, fillPerspFog}) {
    fill(kBackground);
    Vertex a = prepared(0, 0, 0, 0, 127.5f), b = prepared(0, 20, 0, 0, 127.5f), c = prepared(20, 20, 0, 0, 127.5f);
    proc(&a, &b, &c);
    EXPECT_EQ(pixel(1, 19), 0x0500 + 127);
    EXPECT_EQ(pixel(10, 15), 0x0500 + 127);
  }
}

TEST_F(FillTest, PerspectiveHeadOnMatchesScreenLinearTexels) {
  // Equal depth: texels change linearly; the start is rounded at the pixel edge ceil(xL).
  paintTexture(textures.slot(0), [](int u, int v) { return u + 256 * v; });
  currentTexture = textures.slot(0);
  Vertex a = prepared(10.5f, 10, 10.5f, 3), b = prepared(10.5f, 12, 10.5f, 3), c = prepared(50.5f, 12, 50.5f, 3);
  fillPersp(&a, &b, &c);
  for (int x = 11; x < 30; ++x) EXPECT_EQ(pixel(x, 11), x + 256 * 3) << x;
}

TEST_F(FillTest, RowsCutByTheViewKeepTheirTexels) {
  // A triangle drawn straight into a narrow view shows, inside it, exactly the pixels it has
  // when the view is the whole screen: cut spans start with the texels of their first pixel.
  paintTexture(textures.slot(0), [](int u, int v) { return (u * 7) ^ (v * 131); });
  for (int i = 0; i < 65536; ++i) textures.slot(2)->pixels8[i] = static_cast<uint8_t>(i * 13 >> 3);
  for (int i = 0; i < 65536; ++i) textures.slot(2)->fogTable[i] = static_cast<uint16_t>(i);
  Vertex a = prepared(3.3f, 2.7f, 17, 250, 10), b = prepared(20.2f, 90.1f, 300, 40, 200),
         c = prepared(150.6f, 60.4f, -90, 120, 90);
  for (Vertex* p : {&a, &b, &c}) {
    p->view[2] = 1.0f + p->sx / 40.0f;  // varying depth for the perspective members
    p->spare[2] = 1.0f / p->view[2];
    p->spare[0] = p->u * p->spare[2];
    p->spare[1] = p->v * p->spare[2];
    p->viewNormal[0] = p->v;
    p->viewNormal[1] = p->u;
  }
  for (const Filler& f : kFillers) {
    SCOPED_TRACE(f.name);
    viewXMin = 0;
    viewXMax = 320;
    viewYMin = 0;
    viewYMax = 240;
    fill(kBackground);
    draw(f, a, b, c);
    const std::vector<uint16_t> whole(backBuffer, backBuffer + 320 * 240);
    EXPECT_NE(whole[40 * 320 + 40], kBackground);  // the left side of the view is covered
    EXPECT_NE(whole[69 * 320 + 89], kBackground);
    viewXMin = 40;
    viewXMax = 90;
    viewYMin = 20;
    viewYMax = 70;
    fill(kBackground);
    draw(f, a, b, c);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= 40 && x < 90 && y >= 20 && y < 70;
        ASSERT_EQ(pixel(x, y), inside ? whole[y * 320 + x] : kBackground) << x << " " << y;
      }
    }
  }
}

TEST_F(FillTest, EmptyOrWrongTexturesDrawNothing) {
  currentTexture = textures.slot(2);  // an 8-bit texture for a 16-bit filler
  secondTexture = nullptr;
  for (TriangleProc proc : {fillTexture, fillPersp, fillTextureMask, fillTextureAdd}) {
    Vertex a = prepared(2, 2), b = prepared(2, 6), c = prepared(6, 6);
    proc(&a, &b, &c);
  }
  currentTexture = textures.slot(0);  // a 16-bit texture for a fog filler
  for (TriangleProc proc : {fillTextureFog, fillPerspFog}) {
    Vertex a = prepared(2, 2), b = prepared(2, 6), c = prepared(6, 6);
    proc(&a, &b, &c);
  }
  EXPECT_EQ(changedCount(), 0);
}

}  // namespace
}  // namespace vrk::test
