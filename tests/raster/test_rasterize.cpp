// The draw loop: render-type table, forced types, faces of unknown types, flares, draw order.
#include <gtest/gtest.h>

#include "raster/clip.h"
#include "raster/fillers.h"
#include "raster/rasterize.h"
#include "raster/wire.h"
#include "raster_fixture.h"

namespace vrk::test {
namespace {

// A triangle routine with no effect. The table test stores it in the slots beforehand, so a render
// type that leaves a slot alone is seen by the slot still holding it.
void untouchedPolygon(Vertex*, Vertex*, Vertex*) {}
void untouchedTriangle(Vertex*, Vertex*, Vertex*) {}

// A face covering the middle of the view at depth 2, texels 0 to 255.
constexpr float kMiddleFace[3][5] = {{-1, -1, 2, 0, 0}, {-1, 1, 2, 0, 255}, {1, 1, 2, 255, 255}};

// Each of the three textures is one flat colour, 0x0011, 0x0022 or 0x0033 by slot, so a drawn
// pixel shows which slot was sampled.
class RasterizeTest : public RasterTest {
 protected:
  TextureBlock textures{3, 1};
  SceneBuilder scene;
  void SetUp() override {
    RasterTest::SetUp();
    paintTexture(textures.slot(0), [](int, int) { return 0x0011; });
    paintTexture(textures.slot(1), [](int, int) { return 0x0022; });
    paintTexture(textures.slot(2), [](int, int) { return 0x0033; });
  }
  // Installs the listed faces' sort items in list order and runs one frame. The last entry is
  // drawn first, so the first listed face ends on top.
  void drawFaces(std::initializer_list<int> faces) {
    std::vector<SortItem*> order;
    for (int f : faces) order.push_back(&scene.faces[f].sortItem);
    scene.install(&textures, order);
    rasterizeScene();
  }
};

// fogScale is recomputed as 255 / fogDistance even with nothing to draw: 255 / 500 = 0.51.
TEST_F(RasterizeTest, EmptyDrawListStillRecomputesFogScale) {
  fogDistance = 500.0f;
  fogScale = 0;
  drawFaces({});
  EXPECT_EQ(fogScale, 255.0f / 500.0f);
  EXPECT_EQ(changedCount(), 0);
}

TEST_F(RasterizeTest, RenderTypeTableFillsTheSlots) {
  struct Case {
    int type;
    FaceProc face;
    PolygonProc polygon;
    TriangleProc triangle;
  } cases[] = {
      {0, drawWireFace, untouchedPolygon, untouchedTriangle},
      {1, nearClipUV, clipPolygonUV, fillFlat},
      {2, nearClipUV, clipPolygonUV, fillTexture},
      {3, nearClipUV, clipPolygonPersp, fillPersp},
      {4, nearClipEnv, clipPolygonEnv, fillEnv},
      {5, nearClipUV, clipPolygonUV, fillTextureAdd},
      {6, nearClipUV, clipPolygonPersp, fillPerspAdd},
      {7, nearClipEnv, clipPolygonEnv, fillEnvAdd},
      {8, nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv},
      {9, nearClipUVEnv, clipPolygonUVEnv, fillTextureEnv},
      {12, nearClipUV, clipPolygonUV, fillTextureMask},
      {13, nearClipUV, clipPolygonPersp, fillPerspMask},
      {20, drawWireFaceFog, untouchedPolygon, untouchedTriangle},
      {22, nearFarClipUV, clipPolygonUVFog, fillTextureFog},
      {23, nearFarClipUVFog, clipPolygonPerspFog, fillPerspFog},
      {50, drawTexturedWireFace, clipPolygonPersp, fillPersp},  // set by its face routine
  };
  // Every vertex is at depth -5, so nothing reaches the screen and only the routine slots chosen
  // by the material's type are observed.
  const float behind[3][5] = {{0, 0, -5, 0, 0}, {1, 0, -5, 0, 0}, {0, 1, -5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    scene = SceneBuilder{};
    scene.addFace(scene.addMaterial(c.type), behind);
    // Preset before each frame so that types 0 and 20, which set only the face routine, leave
    // these placeholders in place.
    polygonProc = untouchedPolygon;
    triangleProc = untouchedTriangle;
    drawFaces({0});
    EXPECT_EQ(renderType, c.type);
    EXPECT_EQ(faceProc, c.face);
    EXPECT_EQ(polygonProc, c.polygon);
    EXPECT_EQ(triangleProc, c.triangle);
  }
}

// Type 10 has no table entry, and with no earlier face there are no routines to reuse, so the face
// is skipped and faceProc stays null.
TEST_F(RasterizeTest, UnknownTypeBeforeAnyFaceIsSkipped) {
  scene.addFace(scene.addMaterial(10, 0), kMiddleFace);
  drawFaces({0});
  EXPECT_EQ(changedCount(), 0);
  EXPECT_EQ(faceProc, nullptr);
}

// The type 2 face is drawn first and leaves fillTexture in place. The type 10 face then reuses it
// on top with its own slot 1 texture, giving 0x0022.
TEST_F(RasterizeTest, UnknownTypeReusesThePreviousRoutinesWithItsOwnTextures) {
  const int type2 = scene.addFace(scene.addMaterial(2, 0), kMiddleFace);
  const int type10 = scene.addFace(scene.addMaterial(10, 1), kMiddleFace);
  drawFaces({type10, type2});  // the last entry is drawn first
  EXPECT_EQ(pixel(160, 150), 0x0022);
  EXPECT_EQ(currentTexture, textures.slot(1));
  EXPECT_EQ(triangleProc, fillTexture);
}

// With the forced type 1, the textured face is drawn flat. It uses the colour left by the flat
// face, 0x7C00, but still makes slot 2 the current texture.
TEST_F(RasterizeTest, ForcedTypeKeepsTexturesOfWireMaterialsAndPreviousFlatColour) {
  const int flat = scene.addFace(scene.addMaterial(1, 0, 0, 0x7C00), kMiddleFace);
  const int textured = scene.addFace(scene.addMaterial(2, 2), kMiddleFace);
  const int wire = scene.addFace(scene.addMaterial(0, 1), kMiddleFace);
  forceRenderType = 1;
  forcedRenderType = 1;
  drawFaces({textured, flat});  // flat first: colour 0x7C00; the textured face keeps it
  EXPECT_EQ(pixel(160, 150), 0x7C00);
  EXPECT_EQ(currentTexture, textures.slot(2));
  forcedRenderType = 2;
  // The textured face is drawn first, then the wire face on top, forced to type 2. The wire face
  // samples slot 2 because its own type does not replace the texture.
  drawFaces({wire, textured});
  // The wire material's own type is 0: it leaves the textured face's texture in place.
  EXPECT_EQ(currentTexture, textures.slot(2));
  EXPECT_EQ(pixel(160, 150), 0x0033);
}

TEST_F(RasterizeTest, FacesWithTheSmallerKeyEndOnTop) {
  // Two identical faces at the same depth: which one shows depends only on list order, slot 0
  // (0x0011) or slot 1 (0x0022).
  const int near = scene.addFace(scene.addMaterial(2, 0), kMiddleFace);
  const int far = scene.addFace(scene.addMaterial(2, 1), kMiddleFace);
  drawFaces({near, far});
  EXPECT_EQ(pixel(160, 150), 0x0011);
  drawFaces({far, near});
  EXPECT_EQ(pixel(160, 150), 0x0022);
}

// Type 50 fills the face with slot 0 and then adds lines of intensity 3. Interior pixels keep the
// plain texel; the edge column gets two line additions.
TEST_F(RasterizeTest, TexturedWireframeFillsThenDrawsEdges) {
  lineIntensity = 3;
  scene.addFace(scene.addMaterial(50, 0), kMiddleFace);
  drawFaces({0});
  EXPECT_EQ(pixel(160, 150), 0x0011);
  // The left edge x = 80 gets the additive lines over the fill.
  EXPECT_EQ(pixel(80, 150), addLineIntensity(addLineIntensity(0x0011, 3), 3));
}

// The counter of faces drawn: a face counts when its routines reach a triangle filler or
// draw a line, whatever the clipping leaves of it; each rasterizeScene starts from zero.
TEST_F(RasterizeTest, FacesDrawnCountsFacesThatReachAFiller) {
  // The triangles: middle lies inside the view, behind has negative depth, rightOfView lies wholly
  // past the right side, beyondFog sits at depth 2000, and crossingRight is cut by the right side.
  struct Triangle {
    float p[3][5];
  };
  const Triangle middle{{{-1, -1, 2, 0, 0}, {-1, 1, 2, 0, 255}, {1, 1, 2, 255, 255}}};
  const Triangle behind{{{0, 0, -5, 0, 0}, {1, 0, -5, 0, 0}, {0, 1, -5, 0, 0}}};
  const Triangle rightOfView{{{10, -1, 2, 0, 0}, {10, 1, 2, 0, 0}, {12, 1, 2, 0, 0}}};
  const Triangle beyondFog{{{-1, -1, 2000, 0, 0}, {-1, 1, 2000, 0, 0}, {1, 1, 2000, 0, 0}}};
  const Triangle crossingRight{{{1, -1, 2, 0, 0}, {1, 1, 2, 0, 0}, {5, 1, 2, 0, 0}}};
  struct Case {
    int type;
    const Triangle& triangle;
    uint32_t drawn;
  } cases[] = {
      {2, middle, 1}, {3, crossingRight, 1}, {2, behind, 0},     {2, rightOfView, 0},
      {0, middle, 1}, {0, behind, 0},        {20, middle, 1},    {20, beyondFog, 0},
      {22, beyondFog, 0}, {50, middle, 1},   {10, middle, 0},  // no routines yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Clears the routines left by the previous case, so type 10 has nothing to reuse and each case
    // counts alone.
    resetRasterState();
    scene = SceneBuilder{};
    scene.addFace(scene.addMaterial(c.type, 0), c.triangle.p);
    drawFaces({0});
    EXPECT_EQ(facesDrawn, c.drawn);
  }
  // Two drawn faces and a hidden one; the next frame counts again from zero.
  resetRasterState();
  scene = SceneBuilder{};
  scene.addFace(scene.addMaterial(2, 0), middle.p);
  scene.addFace(scene.addMaterial(2, 1), behind.p);
  scene.addFace(scene.addMaterial(0, 1), crossingRight.p);
  // The faces in the middle and crossing the right side count; the face behind does not, giving 2.
  // The next frame draws only that face and gives 0.
  drawFaces({0, 1, 2});
  EXPECT_EQ(facesDrawn, 2u);
  drawFaces({1});
  EXPECT_EQ(facesDrawn, 0u);
}

// An omni light at the screen centre on a black buffer. lensMap 1 picks texture slot 1, so a drawn
// flare shows 0x0022.
class FlareTest : public RasterizeTest {
 protected:
  OmniLight light{};
  void SetUp() override {
    RasterizeTest::SetUp();
    fill(0);
    light.sortItem.kind = kSortOmniLight;
    light.sx = 160;
    light.sy = 120;
    light.radius1 = 20;
    light.scaleX = light.scaleY = 1;
    light.lensMap = 1;
    projectionScale = 160;
  }
  void drawLight() {
    scene.install(&textures, {&light.sortItem});
    rasterizeScene();
  }
};

// At depth 0.99 no flare is drawn. At depth 1.0 it is drawn with fillTextureAdd through
// clipPolygonUV.
TEST_F(FlareTest, FlaresBehindDepthOneAreNotDrawn) {
  light.view[2] = 0.99f;
  drawLight();
  EXPECT_EQ(pixel(160, 120), 0);
  light.view[2] = 1.0f;
  drawLight();
  EXPECT_EQ(pixel(160, 120), 0x0022);
  EXPECT_EQ(triangleProc, fillTextureAdd);
  EXPECT_EQ(polygonProc, clipPolygonUV);
}

TEST_F(FlareTest, FlareCoversItsSquareCutToTheView) {
  // Half size 20 / 10 x 160 x 0.5 = 160: the square covers the whole 320 x 240 view.
  light.view[2] = 10;
  drawLight();
  int lit = 0;
  for (int i = 0; i < 320 * 240; ++i) lit += backBuffer[i] == 0x0022;
  EXPECT_EQ(lit, 320 * 240);
}

// Only border texels (u or v equal to 0 or 255) are white. No white pixel within 10 of the centre
// shows that only texels 1 to 254 are sampled.
TEST_F(FlareTest, FlareSamplesTexelsOneTo254) {
  paintTexture(textures.slot(1), [](int u, int v) { return (u == 0 || v == 0 || u == 255 || v == 255) ? 0x7FFF : 0x0001; });
  light.view[2] = 10;
  light.radius1 = 1;  // 8 x 8 pixels
  drawLight();
  for (int y = 110; y < 130; ++y)
    for (int x = 150; x < 170; ++x) ASSERT_NE(pixel(x, y), 0x7FFF) << x << " " << y;
  EXPECT_EQ(pixel(160, 120), 0x0001);
}

// A lensMap equal to the slot count names no texture, so the buffer stays black.
TEST_F(FlareTest, FlareWithoutItsPictureIsNotDrawn) {
  light.view[2] = 2;
  light.lensMap = textures.count();  // one past the last slot
  drawLight();
  EXPECT_EQ(pixel(160, 120), 0);
}

}  // namespace
}  // namespace vrk::test
