// Ray-cast tunnel and sphere: light limits, the lights' reach, loaders and record bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "effects/raycast.h"
#include "test_util.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

std::string floatsFile(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());  // the test machine is little-endian
  return bytes;
}

class Raycast : public ::testing::Test {
 protected:
  void SetUp() override { resetRaycast(); }
  void TearDown() override {
    std::free(tunnelCamera);
    std::free(tunnelLights);
    std::free(sphereCamera);
    resetRaycast();
    resetFramebuffer();
  }
};

// Camera on the tunnel axis at depth A = 100 (file y = -100), looking down the axis
// with a slight tilt so that no node ray runs parallel to it.
constexpr float kCamera[kCameraRecordFloats] = {3, -100, 2, 20, -1100, -15, 0};

TEST_F(Raycast, TunnelLightIsClampedAndFarLightsAddNothing) {
  struct Case {
    const char* name;
    float lights[kLightRecordFloats];
    bool expectClamp;  // some node reaches 188 x 256
  } cases[] = {
      {"lights far away", {5000, 0, 0, 5000, 0, 0, -5000, 0, 0, 0, 0, 5000}, false},
      // All four lights at the camera: the camera light (32768) and the near hits saturate.
      {"lights at the camera", {3, -100, 2, 3, -100, 2, 3, -100, 2, 3, -100, 2}, true},
      // Lights on the wall just ahead: the walls near them are lit well beyond the limit.
      {"lights on the wall", {250, -150, 0, -250, -150, 0, 0, -150, 250, 0, -150, -250}, true},
  };
  BlockNode dark[kGridNodes];
  computeTunnelGrid(kCamera, cases[0].lights, dark);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockNode grid[kGridNodes];
    computeTunnelGrid(kCamera, c.lights, grid);
    bool clamped = false;
    for (int i = 0; i < kGridNodes; ++i) {
      EXPECT_LE(grid[i].l, 188 * 256);
      EXPECT_GE(grid[i].l, dark[i].l);
      EXPECT_EQ(grid[i].u, dark[i].u);
      EXPECT_EQ(grid[i].v, dark[i].v);
      clamped |= grid[i].l == 188 * 256;
    }
    EXPECT_EQ(clamped, c.expectClamp);
  }
  // Without lights the light is the depth term alone: whole steps of 256, at most 128 x 256.
  for (const BlockNode& node : dark) {
    EXPECT_EQ(node.l % 256, 0);
    EXPECT_LE(node.l, 128 * 256);
    EXPECT_GE(node.l, 0);
  }
}

TEST_F(Raycast, TunnelTextureCoordinatesFollowTheWall) {
  BlockNode grid[kGridNodes];
  const float lights[kLightRecordFloats] = {5000, 0, 0, 5000, 0, 0, 5000, 0, 0, 5000, 0, 0};
  computeTunnelGrid(kCamera, lights, grid);
  for (const BlockNode& node : grid) {
    EXPECT_GE(node.u, 100 * 64);            // every hit lies ahead of the camera (|A| above 100)
    EXPECT_GE(node.v, 0);
    EXPECT_LE(node.v, 65536);               // |angle| <= pi
  }
  // Rays further from the view direction hit the wall nearer the camera.
  EXPECT_LT(grid[gridIndex(0, 0)].u, grid[gridIndex(20, 15)].u);
}

TEST_F(Raycast, SphereNodesStayWithinTheirRanges) {
  // Camera inside the sphere, looking somewhere off-axis, rolled.
  const float camera[kCameraRecordFloats] = {10, -20, 30, 100, 50, -40, 30};
  BlockNode grid[kGridNodes];
  computeSphereGrid(camera, grid);
  for (const BlockNode& node : grid) {
    EXPECT_GE(node.u, 0);
    EXPECT_LE(node.u, 256 * 256);   // |A| of a hit is at most the radius 255
    EXPECT_GE(node.v, 0);
    EXPECT_LE(node.v, 256 * 256);
    EXPECT_EQ(node.l % 256, 0);
    EXPECT_GE(node.l, 0);
    EXPECT_LE(node.l, 128 * 256);
  }
}

TEST_F(Raycast, LoadersReadCountsAndRefuseShortFiles) {
  test::TempDir dir;
  // Camera path: count 2.75 (cut to 2), two records, one spare float.
  std::vector<float> path = {2.75f};
  for (int i = 0; i < 2 * kCameraRecordFloats + 1; ++i) path.push_back(static_cast<float>(i));
  test::writeFile(dir / "datas" / "tunnel.mvt", floatsFile(path));
  std::vector<float> lights = {3.0f};
  for (int i = 0; i < 3 * kLightRecordFloats; ++i) lights.push_back(static_cast<float>(-i));
  test::writeFile(dir / "datas" / "tunnel.lgt", floatsFile(lights));
  test::writeFile(dir / "datas" / "short.mvt", floatsFile({3.0f, 1, 2, 3, 4, 5, 6, 7}));
  test::writeFile(dir / "datas" / "nan.mvt", floatsFile({std::nanf(""), 1, 2, 3, 4, 5, 6, 7}));
  test::writeFile(dir / "datas" / "negative.mvt", floatsFile({-4.0f}));
  test::writeFile(dir / "datas" / "clut.dat", std::string("\x34\x12\xFF\x7F", 4));
  test::writeFile(dir / "datas" / "small.raw", std::string(100, '\x05'));
  test::ScopedCurrentDir cwd(dir.path());

  loadTunnelPaths("datas\\TUNNEL.MVT", "datas\\tunnel.lgt");
  EXPECT_EQ(tunnelCameraCount, 2);
  EXPECT_EQ(tunnelLightCount, 3);
  EXPECT_EQ(tunnelRecordCount, 3);  // the shared count keeps the light path's
  EXPECT_EQ(tunnelCamera[13], 13.0f);
  EXPECT_EQ(tunnelLights[35], -35.0f);

  uint16_t clut[2];
  loadColorTable(clut, 2, "datas\\CLUT.DAT");
  EXPECT_EQ(clut[0], 0x1234);
  EXPECT_EQ(clut[1], 0x7FFF);

  uint8_t* texture = nullptr;
  loadRawTexture(&texture, 100, "datas\\small.raw");
  EXPECT_EQ(texture[99], 5);
  std::free(texture);

  struct Failure {
    const char* name;
    std::function<void()> load;
    std::string message;
  } failures[] = {
      {"missing clut", [] { uint16_t t[1]; loadColorTable(t, 1, "datas\\none.dat"); }, "unable to open clut file\n"},
      {"short clut", [] { uint16_t t[3]; loadColorTable(t, 3, "datas\\clut.dat"); },
       "clut file datas\\clut.dat is shorter than it should be\n"},
      {"missing path", [] { float* p; int n; loadCameraPath(&p, &n, "datas\\none.mvt"); },
       "unable to open path file datas\\none.mvt\n"},
      {"short path", [] { float* p; int n; loadCameraPath(&p, &n, "datas\\short.mvt"); },
       "path file datas\\short.mvt is shorter than it should be\n"},
      {"nan count", [] { float* p; int n; loadCameraPath(&p, &n, "datas\\nan.mvt"); },
       "path file datas\\nan.mvt has no valid record count\n"},
      {"negative count", [] { float* p; int n; loadLightPath(&p, &n, "datas\\negative.mvt"); },
       "path file datas\\negative.mvt has no valid record count\n"},
      {"missing texture", [] { uint8_t* t; loadRawTexture(&t, 65536, "datas\\none.raw"); },
       "unable to open texture file datas\\none.raw\n"},
      {"short texture", [] { uint8_t* t; loadRawTexture(&t, 65536, "datas\\small.raw"); },
       "texture file datas\\small.raw is shorter than it should be\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    try {
      f.load();
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, f.message);
    }
  }
}

TEST_F(Raycast, RenderKeepsTheRecordIndexInsideThePaths) {
  setScreenValues(320, 240, 15);
  std::vector<uint8_t> textures(kTunnelTextureFrames * kRawTextureBytes);
  for (size_t i = 0; i < textures.size(); ++i) textures[i] = static_cast<uint8_t>(i * 7 + i / 65536);
  std::vector<uint16_t> clut(kColorTableEntries);
  for (int i = 0; i < kColorTableEntries; ++i) clut[i] = static_cast<uint16_t>(i & 0x7FFF);
  tunnelTextures = textures.data();
  tunnelColorTable = clut.data();
  tunnelCamera = static_cast<float*>(std::malloc(2 * kCameraRecordFloats * sizeof(float)));
  tunnelLights = static_cast<float*>(std::malloc(2 * kLightRecordFloats * sizeof(float)));
  for (int r = 0; r < 2; ++r) {
    std::memcpy(tunnelCamera + r * kCameraRecordFloats, kCamera, sizeof kCamera);
    tunnelCamera[r * kCameraRecordFloats + 1] -= static_cast<float>(r * 50);  // second record further in
    for (int k = 0; k < kLightRecordFloats; ++k) tunnelLights[r * kLightRecordFloats + k] = 5000.0f;
  }
  tunnelCameraCount = tunnelLightCount = 2;

  renderTunnel(1, 2);
  const std::vector<uint16_t> last(backBuffer, backBuffer + 76800);
  renderTunnel(57, 6);  // beyond the paths: the last record; frame 6 is frame 2
  EXPECT_EQ(std::vector<uint16_t>(backBuffer, backBuffer + 76800), last);
  renderTunnel(0, 2);
  EXPECT_NE(std::vector<uint16_t>(backBuffer, backBuffer + 76800), last);

  sphereTexture = textures.data();
  sphereColorTable = clut.data();
  EXPECT_THROW(renderSphere(0), FatalError);  // no path loaded
  tunnelTextures = nullptr;
  tunnelColorTable = nullptr;
  sphereTexture = nullptr;
  sphereColorTable = nullptr;
}

}  // namespace
}  // namespace vrk
