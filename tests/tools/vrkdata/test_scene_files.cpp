// The generated scenes: each 3D Studio file walks as a consistent chunk tree with what the
// scene reader needs, its texture script matches it, its textures and track exist, and
// across the show every render type, fog, both texture formats and both frame rates occur.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "core/dosfile.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data_fixture.h"
#include "engine/pipeline.h"
#include "engine/scene.h"
#include "engine/texture_readers.h"
#include "engine/texture_script.h"
#include "image/png_io.h"
#include "little_endian.h"
#include "program/show_state.h"
#include "raster/raster_state.h"
#include "video/framebuffer.h"
#include "tools/vrkview/vrkview_runner.h"

namespace vrk {
namespace {

using test::Chunk;
using test::readGenerated;

struct SceneCase {
  const char* file3ds;
  const char* script;
  const char* track;
};

// The scenes as the scene parts name them.
constexpr SceneCase kScenes[] = {
    {"scenes\\intro\\introm27.3ds", "scenes\\intro\\introm27.tex", "SCENES\\INTRO\\INTROM27.VPK"},
    {"scenes\\vent\\ventil2b.3ds", "scenes\\vent\\ventil2b.tex", "SCENES\\vent\\ventil2b.vpk"},
    {"scenes\\cquche\\cquche.3ds", "scenes\\cquche\\cquche.tex", "NONE"},
    {"scenes\\incub\\incub3.3ds", "scenes\\incub\\incub3.tex", "NONE"},
    {"SCENES\\OEIL\\OEILOPT2.3DS", "SCENES\\OEIL\\OEILOPT2.TEX", "NONE"},
    {"scenes\\acces\\accesa3.3ds", "scenes\\acces\\accesa2.tex", "scenes\\acces\\accesa3.vpk"},
    {"scenes\\final2\\final2cc.3ds", "scenes\\final2\\final2c.tex", "scenes\\final2\\final2cc.vpk"},
    {"scenes\\nouvo\\nouvoa2.3ds", "scenes\\nouvo\\nouvoa2.tex", "scenes\\nouvo\\nouvoa2.vpk"},
    {"scenes\\env\\light4b.3ds", "scenes\\env\\light4b.tex", "NONE"},
};

using test::readLe16;
using test::readLe32;

std::string cstring(const std::vector<uint8_t>& d, size_t at) {
  std::string s;
  while (at < d.size() && d[at] != 0) s += static_cast<char>(d[at++]);
  return s;
}

// Script reading as the engine does it: forward keyword search skipping nested comments.
class Script {
 public:
  explicit Script(const std::string& text) : tokens_(test::scriptTokens(text)) {}
  bool find(const std::string& key) {
    while (pos_ < tokens_.size()) {
      const std::string& t = tokens_[pos_++];
      if (t == "/*") skipComment();
      else if (t == key) return true;
    }
    return false;
  }
  std::string next() { return pos_ < tokens_.size() ? tokens_[pos_++] : std::string(); }
  int nextInt() { return std::atoi(next().c_str()); }
  void rewind() { pos_ = 0; }
  int count(const std::string& key) const { return static_cast<int>(std::count(tokens_.begin(), tokens_.end(), key)); }

 private:
  void skipComment() {
    while (pos_ < tokens_.size()) {
      const std::string& t = tokens_[pos_++];
      if (t == "/*") skipComment();
      else if (t == "*/") return;
    }
  }
  std::vector<std::string> tokens_;
  size_t pos_ = 0;
};

std::string scriptText(const char* name) {
  const std::vector<uint8_t> bytes = readGenerated(name);
  return std::string(bytes.begin(), bytes.end());
}

struct ShowTotals {
  std::set<int> renderTypes, frameRates;
  bool fog = false, vpk = false, pcx = false, fovTrack = false, rollTrack = false;
};

// A picture named by a script: 256 x 256 as a packed 8-bit picture or a PCX file.
void expectTexture(const std::string& dosName, bool packed) {
  SCOPED_TRACE(dosName);
  const std::vector<uint8_t> bytes = readGenerated(dosName);
  ASSERT_FALSE(bytes.empty()) << "missing";
  if (packed) {
    EXPECT_EQ(bytes.size(), 800u + 65536u);
  } else {
    ASSERT_GT(bytes.size(), 128u + 768u);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(readLe16(bytes, 8) - readLe16(bytes, 4) + 1, 256);
    EXPECT_EQ(readLe16(bytes, 10) - readLe16(bytes, 6) + 1, 256);
  }
}

void checkScene(const SceneCase& c, ShowTotals& totals) {
  const std::vector<uint8_t> file = readGenerated(c.file3ds);
  ASSERT_FALSE(file.empty()) << "missing";
  const std::vector<Chunk> chunks = test::walkChunks(file);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks[0].id, 0x4D4D);
  EXPECT_EQ(chunks[0].length, file.size());

  std::vector<std::string> materials, objects, nodes;
  int cameras = 0, lights = 0, frames = 0, faces = 0;
  size_t vertices = 0;
  bool editor = false, keyframer = false;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& k = chunks[i];
    const size_t data = k.start + 6;
    switch (k.id) {
      case 0x3D3D: editor = true; break;
      case 0xB000: keyframer = true; break;
      case 0xA000: materials.push_back(cstring(file, data)); break;
      case 0x4000: objects.push_back(cstring(file, data)); break;
      case 0x4700: ++cameras; break;
      case 0x4600: ++lights; break;
      case 0x4110: vertices = readLe16(file, data); break;
      case 0x4140: EXPECT_LE(readLe16(file, data), vertices) << "mapping coordinates of " << objects.back(); break;
      case 0x4120: {
        const int n = readLe16(file, data);
        faces += n;
        for (int f = 0; f < n; ++f)
          for (int v = 0; v < 3; ++v) ASSERT_LT(readLe16(file, data + 2 + 8 * f + 2 * v), vertices) << objects.back();
        break;
      }
      case 0x4130: {
        const std::string name = cstring(file, data);
        EXPECT_NE(std::find(materials.begin(), materials.end(), name), materials.end()) << "group names " << name;
        break;
      }
      case 0xB00A: {
        frames = static_cast<int>(readLe32(file, data + 2 + cstring(file, data + 2).size() + 1));
        ASSERT_LT(i + 1, chunks.size());
        EXPECT_EQ(chunks[i + 1].id, 0xB008) << "the segment follows the keyframer header";
        break;
      }
      case 0xB010: nodes.push_back(cstring(file, data)); break;
      case 0xB020: case 0xB021:
        EXPECT_LE(readLe32(file, data + 10), 2048u) << "keys per track";
        break;
      case 0xB023: totals.fovTrack = true; break;
      case 0xB024: totals.rollTrack = true; break;
      default: break;
    }
  }
  EXPECT_TRUE(editor && keyframer);
  EXPECT_GE(cameras, 1);
  EXPECT_GT(frames, 0);
  EXPECT_GE(faces, 100);
  EXPECT_LE(faces, 5000);
  for (const std::string& n : nodes) EXPECT_NE(std::find(objects.begin(), objects.end(), n), objects.end()) << n;

  Script script(scriptText(c.script));
  ASSERT_TRUE(script.find("VERSION"));
  EXPECT_EQ(script.nextInt(), 13);
  // Every script names its own scene, so a sector run can be pointed at any of them.
  ASSERT_TRUE(script.find("SCENE_NAME"));
  EXPECT_EQ(readGenerated(script.next()), file);
  ASSERT_TRUE(script.find("SECTOR_TRACK"));
  EXPECT_EQ(script.next(), "NONE");
  script.rewind();
  ASSERT_TRUE(script.find("FRAME_RATE"));
  const int rate = script.nextInt();
  totals.frameRates.insert(rate);
  script.rewind();
  ASSERT_TRUE(script.find("FOG"));
  const bool fog = script.next() == "YES";
  totals.fog |= fog;
  EXPECT_EQ(script.count("MATERIAL"), static_cast<int>(materials.size()));
  script.rewind();
  ASSERT_TRUE(script.find("COMPRESSION"));
  const bool packed = script.nextInt() != 0;
  (packed ? totals.vpk : totals.pcx) = true;
  ASSERT_TRUE(script.find("DIRECTORY"));
  const std::string dir = script.next();
  const std::string ext = packed ? ".VPK" : ".PCX";
  for (size_t m = 0; m < materials.size(); ++m) {
    ASSERT_TRUE(script.find("RENDER_TYPE"));
    int t = script.nextInt();
    const bool twoFiles = t == 8 || t == 9 || t == 12 || t == 13;
    if (t == 1) {
      ASSERT_TRUE(script.find("COLOR"));
    } else if (t > 1) {
      for (int f = 0; f < (twoFiles ? 2 : 1); ++f) {
        ASSERT_TRUE(script.find("FILE"));
        expectTexture(dir + script.next() + ext, packed);
      }
    }
    if (fog && (t == 0 || t == 2 || t == 3)) t += 20;
    totals.renderTypes.insert(t);
  }
  const int lensPictures = script.count("LENS_TEXTURE");
  for (int l = 0; l < lensPictures; ++l) {
    ASSERT_TRUE(script.find("LENS_TEXTURE"));
    expectTexture(dir + script.next() + ext, packed);
  }
  EXPECT_EQ(script.count("OMNI_LIGHT"), lights);
  for (int l = 0; l < lights; ++l) {
    ASSERT_TRUE(script.find("OMNI_LIGHT"));
    for (const char* key : {"FUNCTION", "RADIUS1", "RADIUS2", "SCALE_X", "SCALE_Y"}) ASSERT_TRUE(script.find(key)) << key;
    ASSERT_TRUE(script.find("NBR_FRAME"));
    const int n = script.nextInt();
    EXPECT_GT(n, 0);
    ASSERT_TRUE(script.find("LENS_MAP"));
    for (int f = 0; f < n; ++f) {
      const int v = script.nextInt();
      EXPECT_TRUE(v >= 0 && v < lensPictures) << "lens picture " << v;
    }
    ASSERT_TRUE(script.find("SPEED"));
    EXPECT_GE(script.nextInt(), 1);
  }

  const int objectCount = static_cast<int>(objects.size()) + cameras;  // plus one target per camera
  if (std::strcmp(c.file3ds, "scenes\\acces\\accesa3.3ds") == 0) {
    EXPECT_GT(frames * rate, 1000) << "acces starts at 1000";
  }
  if (std::strcmp(c.track, "NONE") != 0) {
    const std::vector<uint8_t> track = readGenerated(c.track);
    ASSERT_EQ(track.size(), 8u + 4u * objectCount * frames * rate) << c.track;
    EXPECT_EQ(static_cast<int>(readLe32(track, 0)), objectCount);
    EXPECT_EQ(static_cast<int>(readLe32(track, 4)), frames * rate);
    size_t visible = 0;
    for (size_t i = 8; i < track.size(); i += 4) {
      ASSERT_LE(readLe32(track, i), 1u) << "flag at " << i;
      visible += readLe32(track, i);
    }
    // Made by the sector mode: cameras, targets and lights never cover pixels themselves,
    // and the meshes do in some frame.
    EXPECT_GT(visible, 0u);
    EXPECT_LT(visible, (track.size() - 8) / 4);
  }
}

// Loads sceneFileName into scene with the loader's progress lines kept off the output;
// a fatal report becomes a test failure and false.
bool loadSceneQuietly(Scene& scene) {
  testing::internal::CaptureStdout();
  try {
    sceneLoad(scene, sceneFileName);
  } catch (const FatalError& e) {
    testing::internal::GetCapturedStdout();
    ADD_FAILURE() << formatFatalReport(e);
    return false;
  }
  testing::internal::GetCapturedStdout();
  return true;
}

TEST(SceneFiles, EveryScenePartLoadsItsFiles) {
  ShowTotals totals;
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.file3ds);
    checkScene(c, totals);
  }
  EXPECT_EQ(totals.renderTypes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 20, 22, 23, 50}));
  EXPECT_EQ(totals.frameRates, (std::set<int>{1, 2}));
  EXPECT_TRUE(totals.fog);
  EXPECT_TRUE(totals.vpk && totals.pcx);
  EXPECT_TRUE(totals.fovTrack && totals.rollTrack);
}

// Each track loads with its scene through the show's scene load; every mesh covers pixels
// in some frame, and across the show some mesh is hidden in some frame.
TEST(SceneFiles, TracksLoadWithTheirScenes) {
  test::ScopedCurrentDir cd(test::generatedDataDir());
  int hiddenMeshFrames = 0;
  for (const SceneCase& c : kScenes) {
    if (std::strcmp(c.track, "NONE") == 0) continue;
    SCOPED_TRACE(c.file3ds);
    resetShowState();
    setSceneFiles(c.file3ds, c.script);
    copyName(trackFileName, c.track);
    Scene scene{};
    if (!loadSceneQuietly(scene)) continue;
    ASSERT_EQ(scene.trackLoaded, 1);
    for (int32_t m = 0; m < scene.nbrmesh; ++m) {
      const int32_t* flags = scene.precaBuffer[scene.mesh[m].object];
      int seen = 0;
      for (int32_t f = 0; f < scene.nbrframe; ++f) seen += flags[f];
      EXPECT_GT(seen, 0) << "mesh " << scene.mesh[m].name << " is never drawn";
      hiddenMeshFrames += scene.nbrframe - seen;
    }
    sceneRelease(scene);
  }
  EXPECT_GT(hiddenMeshFrames, 0) << "tracks that hide nothing save nothing";
  resetShowState();
}

TEST(SceneFiles, InitialisationScriptNamesASceneScript) {
  Script ini(scriptText("VRK.INI"));
  ASSERT_TRUE(ini.find("TEXTURE_SCRIPT"));
  const std::string texture = ini.next();
  ASSERT_TRUE(ini.find("MIDAS_MODE"));
  ASSERT_TRUE(ini.find("XM_NAME"));
  EXPECT_EQ(ini.next(), "vemo-1.xm");
  Script script(scriptText(texture.c_str()));
  ASSERT_TRUE(script.find("SCENE_NAME"));
  const std::string scene = script.next();
  ASSERT_TRUE(script.find("SECTOR_TRACK"));
  EXPECT_EQ(script.next(), "NONE");
  EXPECT_FALSE(readGenerated(scene).empty()) << scene;
}

// The engine's state around a scene load of the generated data: real picture readers,
// a 320 x 240 back buffer, every value at its start and again at the end.
class GeneratedSceneLoad : public testing::Test {
 protected:
  void SetUp() override {
    resetShowState();
    setScreenValues(320, 240, 15);
  }
  void TearDown() override { resetShowState(); }
};

// Each scene part's three names, loaded as the part loads them (setSceneFiles, the track
// name, sceneLoad) with the engine's own readers; sampled frames draw faces. The track may
// be a stand-in or one made by the sector mode: it only has to fit the scene.
TEST_F(GeneratedSceneLoad, EverySceneLoadsWithItsScriptAndTrackAndDraws) {
  test::ScopedCurrentDir cwd(test::generatedDataDir());
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.file3ds);
    Scene scene{};
    setSceneFiles(c.file3ds, c.script);
    copyName(trackFileName, c.track);
    if (!loadSceneQuietly(scene)) continue;
    EXPECT_EQ(currentScene, &scene);
    EXPECT_EQ(scene.trackLoaded, std::strcmp(c.track, "NONE") != 0 ? 1 : 0);
    EXPECT_GE(scene.nbrcamera, 1);
    ASSERT_GT(scene.nbrframe, 0);
    for (int q = 0; q < 4; ++q) {
      currentFrame = scene.nbrframe * q / 4;
      SCOPED_TRACE(currentFrame);
      clearViewport();
      renderSceneFrame();
      EXPECT_GT(scene.nbrsort, 0);
      EXPECT_GT(facesDrawn, 0u);
    }
    sceneRelease(scene);
    EXPECT_EQ(allocatedMemory, 0u);
  }
}

// The fog colour of a script as the background of its frames, widened to 8 bits.
std::array<uint8_t, 3> backgroundOf(const char* scriptName) {
  Script script(scriptText(scriptName));
  std::array<uint8_t, 3> rgb{0, 0, 0};
  if (!script.find("FOG") || script.next() != "YES") return rgb;
  script.find("FOG_COLOR");
  for (uint8_t& c : rgb) {
    const int five = script.nextInt() >> 3;
    c = static_cast<uint8_t>(five << 3 | five >> 2);
  }
  return rgb;
}

// The viewer on every generated scene, with the show's own DOS names inside the data folder.
TEST(GeneratedScenesView, VrkviewRendersAFrameOfEachScene) {
  if (!std::filesystem::exists(test::vrkviewPath())) GTEST_SKIP() << "vrkview not built";
  test::TempDir out;
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.file3ds);
    const test::ViewerRun run = test::runVrkview({"--data", test::generatedDataDir().string(), c.file3ds, c.script,
                                                  "--track", c.track, "--frame", "100", "--out", "frame.png"},
                                                 out.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("frame 100: "), std::string::npos) << run.out;
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPng((out / "frame.png").string(), picture, error)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
    const std::array<uint8_t, 3> bg = backgroundOf(c.script);
    EXPECT_GT(test::pixelsUnlike(picture, bg[0], bg[1], bg[2]), 320 * 240 / 10) << "little of the scene is drawn";
  }
}

}  // namespace
}  // namespace vrk
