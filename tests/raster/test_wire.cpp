// Additive lines and wireframe faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/clip.h"
#include "raster/edge_walker.h"
#include "raster/raster_math.h"
#include "raster/wire.h"
#include "raster_fixture.h"

namespace vrk::test {
namespace {

class WireTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    fill(0);
    lineIntensity = 3;
    projectionScale = 128.0f;
  }
  // A face at depth 1 whose corners project to the given screen points.
  Face* screenFace(const float (&corners)[3][2], float depth = 1.0f) {
    float p[3][5];
    for (int i = 0; i < 3; ++i) {
      p[i][0] = (corners[i][0] - centerX) / projectionScale * depth;
      p[i][1] = (corners[i][1] - centerY) / projectionScale * depth;
      p[i][2] = depth;
      p[i][3] = p[i][4] = 0;
    }
    const int f = scene.addFace(scene.addMaterial(0), p);
    scene.install(nullptr, {});
    return &scene.faces[f];
  }
  int touched() const {
    int n = 0;
    for (int i = 0; i < screenWidth * screenHeight; ++i) n += backBuffer[i] != 0;
    return n;
  }
  SceneBuilder scene;
};

TEST(AdditivePixel, ChannelsSaturateAt31) {
  struct Case {
    uint16_t before;
    int times;
    uint16_t after;
  } cases[] = {
      {0x0000, 3, 0x2529},  // 9 in each channel
      {0x7FFF, 1, 0x7FFF},
      {0x8000, 1, 0x7C63},  // bit 15 counts as red 32
      {0x7C00, 1, 0x7C63},
  };
  for (const Case& c : cases) {
    uint16_t p = c.before;
    for (int i = 0; i < c.times; ++i) p = addLineIntensity(p, 3);
    EXPECT_EQ(p, c.after) << std::hex << c.before;
  }
}

// The runs of a row added up against run after run: random pixels (bit 15 too), one to three
// runs short and long, empty ones (any first > last inside the row's bounds), runs at both
// ends of rows of several widths, intensities inside and outside 0..31.
TEST(AdditivePixel, RowRunsMatchRunAfterRun) {
  std::mt19937 rng(21);
  struct Case {
    int32_t width;
    int32_t spread;  // the widest run
  } cases[] = {{320, 3}, {320, 9}, {320, 40}, {320, 320}, {8, 8}, {13, 5}, {100, 100}};
  const int32_t intensities[] = {3, 0, 1, 17, 31, 32, -1, -40, 100000};
  for (const Case& c : cases) {
    std::vector<uint16_t> fast(static_cast<size_t>(c.width)), plain(fast.size());
    std::uniform_int_distribution<int32_t> column(0, c.width - 1), length(0, c.spread - 1);
    for (int round = 0; round < 3000; ++round) {
      const int32_t intensity = intensities[round % 9];
      const int count = 1 + round % kMaxLineRuns;
      PixelRun runs[kMaxLineRuns];
      for (int i = 0; i < count; ++i) {
        const int32_t a = column(rng), b = std::min(a + length(rng), c.width - 1);
        switch (rng() % 4) {
          case 0:  // empty
            runs[i] = {b + 1 + static_cast<int32_t>(rng() % 1000), b - static_cast<int32_t>(rng() % 1000)};
            break;
          case 1:  // near the last column
            runs[i] = {std::max(c.width - 1 - length(rng), 0), c.width - 1 - static_cast<int32_t>(rng() % 2)};
            break;
          default:
            runs[i] = {a, b};
        }
      }
      for (uint16_t& p : fast) p = static_cast<uint16_t>(rng());
      plain = fast;
      addLineRuns(fast.data(), c.width, runs, count, intensity);
      addLineRunsPlain(plain.data(), c.width, runs, count, intensity);
      ASSERT_EQ(fast, plain) << c.width << " " << round << " " << intensity;
    }
  }
}

TEST_F(WireTest, DrawLineExcludesItsEndPoint) {
  drawLine(0, 0, 3, 0);
  EXPECT_EQ(changedArea(0, 0, 5, 1, 0), "###..\n");
  fill(0);
  drawLine(0, 0, 0, 0);
  EXPECT_EQ(touched(), 0);
  // Mostly vertical, including the diagonal.
  drawLine(5, 5, 7, 9);
  EXPECT_EQ(touched(), 4);
  fill(0);
  drawLine(5, 5, 8, 8);
  EXPECT_EQ(pixel(5, 5), 0x0C63);
  EXPECT_EQ(pixel(7, 7), 0x0C63);
  EXPECT_EQ(touched(), 3);
}

// The walk of a line: flat, steep and diagonal lines in each direction, the end point left out.
TEST_F(WireTest, DrawLineWalksBresenhamRows) {
  struct Case {
    int32_t x0, y0, x1, y1;
    const char* pixels;  // the 8 x 5 area from (0, 0)
  } cases[] = {
      {0, 0, 7, 2, "##......\n..####..\n......#.\n........\n........\n"},
      {7, 2, 0, 0, ".#......\n..####..\n......##\n........\n........\n"},
      {0, 0, 2, 4, "#.......\n.#......\n.#......\n..#.....\n........\n"},
      {2, 4, 0, 0, "........\n#.......\n.#......\n.#......\n..#.....\n"},
      {0, 3, 3, 0, "........\n..#.....\n.#......\n#.......\n........\n"},
  };
  for (const Case& c : cases) {
    fill(0);
    drawLine(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(changedArea(0, 0, 8, 5, 0), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
}

// Random lines, inside the view and crossing its edges, on pictures with every bit pattern,
// against the line drawn pixel by pixel, each pixel tested against the view.
TEST_F(WireTest, DrawLineMatchesThePixelByPixelLine) {
  std::mt19937 rng(5);
  const size_t size = static_cast<size_t>(screenWidth * screenHeight);
  std::vector<uint16_t> picture(size);
  viewXMin = 10.0f;
  viewXMax = 300.0f;
  viewYMin = 5.0f;
  viewYMax = 200.0f;
  const int32_t intensities[] = {3, 0, 31, 40};
  for (int round = 0; round < 3000; ++round) {
    lineIntensity = intensities[round % 4];
    const int spread = round % 2 ? 320 : 600;
    std::uniform_int_distribution<int> x(-spread / 4, spread), y(-spread / 4, spread * 3 / 4), nearby(-6, 6);
    const int32_t x0 = x(rng), y0 = y(rng);
    const bool shortOne = round % 3 == 0;
    const int32_t x1 = shortOne ? x0 + nearby(rng) : x(rng), y1 = shortOne ? y0 + nearby(rng) : y(rng);
    if (round % 16 == 0) {
      for (uint16_t& p : picture) p = static_cast<uint16_t>(rng());
    }
    std::copy(picture.begin(), picture.end(), backBuffer);
    drawLinePlain(x0, y0, x1, y1);
    const std::vector<uint16_t> expected(backBuffer, backBuffer + size);
    std::copy(picture.begin(), picture.end(), backBuffer);
    drawLine(x0, y0, x1, y1);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), backBuffer)) << x0 << "," << y0 << " " << x1 << "," << y1;
  }
}

// clipParallelLines against its definition, count lines through clipLine one pixel apart
// across the minor axis: flat and steep lines inside the view (one walk draws them all), across
// its fractional edges, at the picture's last columns, counts 1 to 9, on pictures with every
// bit pattern.
TEST_F(WireTest, ParallelLinesMatchOneClippedLineEach) {
  std::mt19937 rng(41);
  const size_t size = static_cast<size_t>(screenWidth * screenHeight);
  std::vector<uint16_t> picture(size);
  const int32_t intensities[] = {3, 0, 31, 40};
  for (int round = 0; round < 2000; ++round) {
    lineIntensity = intensities[round % 4];
    const bool wholeView = round % 3 == 0;
    viewXMin = wholeView ? 0.0f : 3.5f;
    viewYMin = wholeView ? 0.0f : 2.25f;
    viewXMax = wholeView ? 320.0f : 290.5f;
    viewYMax = wholeView ? 240.0f : 210.75f;
    const int spread = round % 2 ? 320 : 500;
    std::uniform_int_distribution<int> x(-spread / 5, spread), y(-spread / 5, spread * 3 / 4), nearby(-12, 12);
    int32_t x0 = x(rng), y0 = y(rng);
    if (round % 5 == 1) x0 = 305 + round / 5 % 15;  // at the picture's last columns
    const bool shortOne = round % 4 < 2;
    const int32_t x1 = shortOne ? x0 + nearby(rng) : x(rng), y1 = shortOne ? y0 + nearby(rng) : y(rng);
    const int32_t count = 1 + round % 9;
    if (round % 8 == 0) {
      for (uint16_t& p : picture) p = static_cast<uint16_t>(rng());
    }
    const bool flat = std::abs(x1 - x0) >= std::abs(y1 - y0);
    std::copy(picture.begin(), picture.end(), backBuffer);
    for (int32_t k = 0; k < count; ++k) clipLine(x0 + (flat ? 0 : k), y0 + (flat ? k : 0), x1 + (flat ? 0 : k), y1 + (flat ? k : 0));
    const std::vector<uint16_t> expected(backBuffer, backBuffer + size);
    std::copy(picture.begin(), picture.end(), backBuffer);
    clipParallelLines(x0, y0, x1, y1, count);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), backBuffer))
        << round << ": " << x0 << "," << y0 << " " << x1 << "," << y1 << " x" << count;
  }
}

TEST_F(WireTest, SpanLineTouchesShortSegmentsTwice) {
  drawSpanLine(10.2f, 5.5f, 10.8f, 5.9f);
  EXPECT_EQ(pixel(10, 6), 0x18C6);
  EXPECT_EQ(pixel(11, 6), 0x18C6);
  EXPECT_EQ(touched(), 2);
  fill(0);
  // One run per row, each joining the previous row's x to this row's x.
  drawSpanLine(10.0f, 0.0f, 16.0f, 3.0f);
  EXPECT_EQ(changedArea(8, 0, 10, 4, 0), "..#.......\n..###.....\n....###...\n..........\n");
}

TEST_F(WireTest, ThreeLinesOfAFaceEdgeMeetAt0x2529) {
  drawWireFace(screenFace({{15, 13}, {14, 10}, {17, 11}}));
  EXPECT_EQ(pixel(16, 12), 0x2529);
}

TEST_F(WireTest, FaceLinesStayInsideTheView) {
  viewXMax = 100;
  viewYMax = 80;
  drawWireFace(screenFace({{50, 40}, {10, 200}, {300, 60}}));
  EXPECT_GT(touched(), 0);
  for (int y = 0; y < 240; ++y) EXPECT_EQ(pixel(100, y), 0) << y;
  for (int x = 0; x < 320; ++x) EXPECT_EQ(pixel(x, 80), 0) << x;
}

// drawWireFace against its definition: every edge of the near-clipped face as three lines
// through clipLine. Faces inside the view (the three lines walked together), across its
// fractional edges, at negative coordinates and, steep, at the picture's first and last
// columns, on pictures with every bit pattern.
TEST_F(WireTest, WireFaceMatchesThreeClippedLinesPerEdge) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> wide(-60, 380), inner(20, 200), nearby(-6, 6);
  viewXMin = 3.5f;
  viewYMin = 2.25f;
  viewXMax = 290.5f;
  viewYMax = 210.75f;
  const int32_t intensities[] = {3, 0, 31, 40};
  const size_t size = static_cast<size_t>(screenWidth * screenHeight);
  std::vector<uint16_t> picture(size);
  for (int i = 0; i < 400; ++i) {
    lineIntensity = intensities[i % 4];
    float corners[3][2];
    for (auto& corner : corners) {
      const bool inside = i % 2 == 0;
      corner[0] = inside ? inner(rng) : wide(rng);
      corner[1] = inside ? inner(rng) : wide(rng) * 0.75f;
    }
    if (i % 4 == 1) {
      // A corner in the pixel column or row that one of the view's edges cuts.
      const float cut = 0.3f * static_cast<float>(i % 3);
      const int side = i / 4 % 4;
      corners[0][0] = side == 0 ? 3.0f + cut : side == 2 ? 290.0f + cut : inner(rng);
      corners[0][1] = side == 1 ? 2.0f + cut : side == 3 ? 210.0f + cut : inner(rng);
    }
    if (i % 5 == 0 || i % 4 == 1) {
      // A small face: the edges are short and steep or flat.
      for (int k = 1; k < 3; ++k) {
        corners[k][0] = corners[0][0] + nearby(rng);
        corners[k][1] = corners[0][1] + nearby(rng);
      }
    }
    // Every eighth face is steep and at the picture's first or last columns, in a view of the
    // whole picture.
    const bool atEnds = i % 8 == 3;
    viewXMin = atEnds ? 0.0f : 3.5f;
    viewYMin = atEnds ? 0.0f : 2.25f;
    viewXMax = atEnds ? 320.0f : 290.5f;
    viewYMax = atEnds ? 240.0f : 210.75f;
    if (atEnds) {
      const float base = i / 8 % 2 ? 317.0f : 0.0f;
      for (auto& corner : corners) {
        corner[0] = base + std::uniform_real_distribution<float>(0.0f, 1.99f)(rng);
        corner[1] = inner(rng);
      }
    }
    for (uint16_t& p : picture) p = static_cast<uint16_t>(rng());
    Face* face = screenFace(corners);
    std::copy(picture.begin(), picture.end(), backBuffer);
    drawWireFace(face);
    const std::vector<uint16_t> fast(backBuffer, backBuffer + size);

    std::copy(picture.begin(), picture.end(), backBuffer);
    Vertex* clipped;
    const int count = clipFaceNearForLines(face, clipped);
    for (int k = 0; k < count; ++k) {
      const Vertex& c = clipped[k];
      const Vertex& d = clipped[k + 1 == count ? 0 : k + 1];
      clipLine(truncToInt(c.sx + 1.0f), truncToInt(c.sy), truncToInt(d.sx + 1.0f), truncToInt(d.sy));
      clipLine(truncToInt(c.sx), truncToInt(c.sy), truncToInt(d.sx), truncToInt(d.sy));
      clipLine(truncToInt(c.sx), truncToInt(c.sy + 1.0f), truncToInt(d.sx), truncToInt(d.sy + 1.0f));
    }
    ASSERT_TRUE(std::equal(fast.begin(), fast.end(), backBuffer)) << i;
  }
}

TEST_F(WireTest, FogWireframeDrawsOpenPolylines) {
  fogDistance = 1000.0f;
  wireOffset = 0.2f;
  // Corner 0 to 1 and 1 to 2 are drawn; the closing edge 2 to 0 (the row y = 20) is not.
  drawWireFaceFog(screenFace({{20.5f, 20.5f}, {40.5f, 60.5f}, {60.5f, 20.5f}}));
  EXPECT_GT(touched(), 0);
  for (int x = 24; x < 58; ++x) EXPECT_EQ(pixel(x, 20), 0) << x;
  // An edge drawn from its lower end looks the same.
  std::vector<uint16_t> down(backBuffer, backBuffer + 320 * 240);
  fill(0);
  drawThickLine(40.5f, 60.5f, 20.5f, 20.5f);
  drawThickLine(40.5f, 60.5f, 60.5f, 20.5f);
  EXPECT_TRUE(std::equal(down.begin(), down.end(), backBuffer));
}

// The three strokes walked together against one stroke after the other: random segments in
// and around a smaller view and the whole picture (rows reaching its last columns), short and
// long, steep and flat, several offsets.
class ThickLineViews : public WireTest, public ::testing::WithParamInterface<PixelRect> {};

TEST_P(ThickLineViews, MatchesThreeSeparateStrokes) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<float> coordinate(-40, 360), nearby(-3, 3);
  viewXMin = static_cast<float>(GetParam().colMin);
  viewYMin = static_cast<float>(GetParam().rowMin);
  viewXMax = static_cast<float>(GetParam().colEnd);
  viewYMax = static_cast<float>(GetParam().rowEnd);
  // Intensities at and beyond the saturation of one touch; pictures with bit 15 set as well.
  const int32_t intensities[] = {5, 0, 31, 40, 1};
  const float offsets[] = {0.2f, 0.0f, 0.7f, 2.5f};
  const size_t size = static_cast<size_t>(screenWidth * screenHeight);
  std::vector<uint16_t> fast(size), plain(size);
  for (float offset : offsets) {
    wireOffset = offset;
    for (int i = 0; i < 300; ++i) {
      lineIntensity = intensities[i % 5];
      const float x0 = coordinate(rng), y0 = coordinate(rng) * 0.7f;
      // Short segments, steep ones (runs of a pixel or two) and any.
      const bool shortOne = i % 3 == 0, steep = i % 3 == 1;
      const float x1 = shortOne ? x0 + nearby(rng) : steep ? x0 + 8.0f * nearby(rng) : coordinate(rng);
      const float y1 = shortOne ? y0 + nearby(rng) : coordinate(rng) * 0.7f;
      for (uint16_t& p : fast) p = static_cast<uint16_t>(rng());
      plain = fast;
      std::copy(fast.begin(), fast.end(), backBuffer);
      drawThickLine(x0, y0, x1, y1);
      std::copy(backBuffer, backBuffer + size, fast.begin());
      std::copy(plain.begin(), plain.end(), backBuffer);
      drawThickLinePlain(x0, y0, x1, y1);
      ASSERT_TRUE(std::equal(fast.begin(), fast.end(), backBuffer)) << offset << " " << i << " " << lineIntensity;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, ThickLineViews,
                         ::testing::Values(PixelRect{7, 300, 5, 220}, PixelRect{0, 320, 0, 240}),
                         [](const ::testing::TestParamInfo<PixelRect>& view) {
                           return view.param.colMin == 0 ? std::string("WholePicture") : std::string("SmallerView");
                         });

TEST_F(WireTest, FogWireframeOfAQuadrangleDrawsThreeEdges) {
  fogDistance = 10.0f;
  scene.addMaterial(20);
  // The far plane cuts the corner at depth 20 off: four corners, three edges.
  float p[3][5] = {{-1, -1, 5, 0, 0}, {-1, 1, 5, 0, 0}, {1, 0, 20, 0, 0}};
  const int f = scene.addFace(0, p);
  scene.install(nullptr, {});
  drawWireFaceFog(&scene.faces[f]);
  // The edge from corner 0 to 1 lies on x = centerX - projectionScale / 5.
  const int x = static_cast<int>(centerX - projectionScale / 5);
  EXPECT_NE(pixel(x, 120), 0);
  EXPECT_GT(touched(), 0);
}

}  // namespace
}  // namespace vrk::test
