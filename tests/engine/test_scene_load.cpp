// Loading whole scenes: a corpus scene with its texture script drawn frame after frame,
// the load's failures, and the memory it accounts.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/errors.h"
#include "engine/lens_flares.h"
#include "engine/pipeline.h"
#include "engine/read3ds.h"
#include "engine_fixtures.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

constexpr char kBoxScript[] =
    "VERSION 13\n"
    "FRAME_RATE 1\n"
    "FOG NO\n"
    "MATERIAL /* the box */\n"
    "COMPRESSION 0\n"
    "DIRECTORY textures\\\n"
    "RENDER_TYPE 3 FILE BOX\n";

class SceneLoad : public testing::Test {
 protected:
  void SetUp() override {
    resetEngineForTest();
    setScreenValues(320, 240, 15);
    writeFile(dir_ / "box.tex", kBoxScript);
    setSceneFiles(fixturePath("3ds/assimp_CameraRollAnim.3ds").c_str(), "box.tex");
    copyName(trackFileName, "NONE");
  }
  void TearDown() override { resetFramebuffer(); }
  // Loads the scene from the test's folder, keeping the console quiet.
  void load(Scene& scene) {
    ScopedCurrentDir cd(dir_.path());
    testing::internal::CaptureStdout();
    try {
      sceneLoad(scene, sceneFileName);
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
  }
  TempDir dir_;
};

TEST_F(SceneLoad, CorpusSceneDrawsSortedListsFrameAfterFrame) {
  Scene scene{};
  lineIntensity = 9;
  load(scene);
  EXPECT_EQ(currentScene, &scene);
  EXPECT_EQ(keyframeSteps, 1);
  EXPECT_EQ(lineIntensity, 3);
  EXPECT_EQ(wireOffset, 0.2f);
  EXPECT_EQ(scene.trackLoaded, 0);
  EXPECT_EQ(scene.material[0].renderType, 3);
  EXPECT_EQ(loadedPictures(), std::vector<std::string>{"textures\\BOX.PCX"});
  EXPECT_EQ(scene.mesh[0].vertex[5].intensity[3], 128.0f);
  EXPECT_EQ(allocatedMemory, scene.memUsed);
  int framesWithFaces = 0;
  for (currentFrame = 0; currentFrame < scene.nbrframe; ++currentFrame) {
    renderSceneFrame();
    ASSERT_LE(scene.nbrsort, scene.nbrface + scene.nbromni);
    if (scene.nbrsort > 0) ++framesWithFaces;
    for (int i = 0; i < scene.nbrsort; ++i) {
      const SortEntry& entry = scene.bsortBuffer1[i];
      if (i > 0) {
        ASSERT_LE(scene.bsortBuffer1[i - 1].key, entry.key);
      }
      ASSERT_EQ(entry.item->kind, kSortFace);
      const Face* face = faceOfSortItem(entry.item);
      ASSERT_GT(face->orientation, 0.0f);
      const Vertex* v = scene.mesh[face->meshIndex].vertex;
      ASSERT_EQ(entry.key, faceSortKey(v[face->a].view[2], v[face->b].view[2], v[face->c].view[2]));
    }
  }
  // A closed box seen from outside shows some of its twelve faces, never all of them.
  EXPECT_EQ(framesWithFaces, scene.nbrframe);
  EXPECT_LT(scene.nbrsort, 12);
  sceneRelease(scene);
  EXPECT_EQ(allocatedMemory, 0u);
  EXPECT_EQ(scene.object, nullptr);
}

TEST_F(SceneLoad, SceneWithoutCameraRefusedBeforeTextures) {
  setSceneFiles(fixturePath("3ds/assimp_RotatingCube.3DS").c_str(), "box.tex");
  Scene scene{};
  try {
    load(scene);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Aucune camera n'a ete trouvee dans cette scene.\n");
  }
  EXPECT_TRUE(loadedPictures().empty());
  EXPECT_EQ(allocatedMemory, 0u);
  EXPECT_EQ(scene.object, nullptr);  // nothing of the failed load survives
}

// A file of under 2 KB whose eight objects ask for 2^24 frames each (3.2 GB of tracks):
// without a camera it is refused before the tracks are expanded; with one, the array that
// passes the track budget is refused as a failed allocation, before anything is filled.
TEST_F(SceneLoad, HostileTrackSizesRefusedBeforeTheWork) {
  const struct {
    const char* file;
    std::string report;  // the report
  } cases[] = {
      {"3ds/vrk_hostile_tracks.3ds", "Aucune camera n'a ete trouvee dans cette scene.\n"},
      {"3ds/vrk_hostile_tracks_camera.3ds",
       ".VRK. - 3D Studio Reader Error Handler -\n  Failed to allocated track position\n  Object:5 name:Box05\n"
       "  ! 16777216 frames wanted !\nEngine stopped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    setSceneFiles(fixturePath(c.file).c_str(), "box.tex");
    Scene scene{};
    try {
      load(scene);
      FAIL();
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, c.report);
    }
    EXPECT_EQ(allocatedMemory, 0u);
    EXPECT_EQ(scene.object, nullptr);
  }
}

TEST_F(SceneLoad, TrackOfAnotherFrameRateRefused) {
  // A track for 3 objects and 300 frames, padded so that the 600 frames of FRAME_RATE 2
  // can be read: the frame count is then refused.
  std::string track = le32(3) + le32(300) + std::string(3 * 600 * 4, '\0');
  writeFile(dir_ / "box.trk", track);
  std::string script = kBoxScript;
  script.replace(script.find("FRAME_RATE 1"), 12, "FRAME_RATE 2");
  writeFile(dir_ / "box.tex", script);
  copyName(trackFileName, "box.trk");
  Scene scene{};
  try {
    load(scene);
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "nbrFrame!=S.nbrframe in vrk_loadTrack\n");
  }
  EXPECT_EQ(keyframeSteps, 2);
}

TEST_F(SceneLoad, TrackLoadsAndTwoScenesAddTheirMemory) {
  std::string track = le32(3) + le32(300);
  for (int i = 0; i < 3 * 300; ++i) track += le32(i < 300 ? (i % 2) : 1);  // the box every other frame
  writeFile(dir_ / "box.trk", track);
  copyName(trackFileName, "box.trk");
  Scene first{}, second{};
  load(first);
  ASSERT_EQ(first.trackLoaded, 1);
  copyName(trackFileName, "NONE");
  load(second);
  EXPECT_EQ(currentScene, &second);
  EXPECT_EQ(allocatedMemory, first.memUsed + second.memUsed);
  currentScene = &first;
  currentFrame = 0;
  renderSceneFrame();
  EXPECT_EQ(first.nbrsort, 0);  // hidden by the track
  currentFrame = 1;
  renderSceneFrame();
  EXPECT_GT(first.nbrsort, 0);
  sceneRelease(first);
  EXPECT_EQ(allocatedMemory, second.memUsed);
  sceneRelease(second);
  EXPECT_EQ(allocatedMemory, 0u);
}

// A scene built in code with a light: the flare takes its first picture from the texture
// script, enters the draw list before the faces and cycles with the ticks.
TEST_F(SceneLoad, LightSceneFlareAndEmptyScene) {
  const std::string light = chunk(0x4600, point(0, 0, 0) + chunk(0x0010, f32(1) + f32(1) + f32(1)));
  writeFile(dir_ / "lamp.3ds", squareScene(8, namedObject("Lamp", light)));
  writeFile(dir_ / "lamp.tex",
            "VERSION 13 FRAME_RATE 1 FOG NO\n"
            "MATERIAL COMPRESSION 1 DIRECTORY d\\ RENDER_TYPE 1 COLOR 255 255 255\n"
            "LENS_TEXTURE FLARE1 LENS_TEXTURE FLARE2\n"
            "OMNI_LIGHT FUNCTION ON RADIUS1 2 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 2 LENS_MAP 1 0 SPEED 1\n");
  setSceneFiles("lamp.3ds", "lamp.tex");
  Scene scene{};
  load(scene);
  ASSERT_EQ(scene.nbromni, 1);
  EXPECT_EQ(scene.nbrmaterial, 3);  // one material slot, two lens pictures
  // Only pictures take slots: the lens pictures are slots 0 and 1 and LENS_MAP 1 names the
  // second; the slot counted for the flat-coloured material stays unused at the end.
  EXPECT_EQ(scene.omniLight[0].lensMap, 1);
  EXPECT_EQ(loadedPictures(), (std::vector<std::string>{"d\\FLARE1.VPK", "d\\FLARE2.VPK"}));
  currentFrame = 3;
  renderSceneFrame();
  ASSERT_EQ(scene.nbrsort, 3);
  EXPECT_EQ(scene.bsortBuffer1[1].item->kind, kSortFace);
  EXPECT_EQ(scene.bsortBuffer1[2].item->kind, kSortFace);
  // The light sits at the square's centre: its key trunc(100) + 65535 equals the faces'
  // (100 + 100 + 100) / 3 + 65535, and being appended first it stays before them.
  EXPECT_EQ(scene.bsortBuffer1[0].item->kind, kSortOmniLight);
  EXPECT_EQ(scene.bsortBuffer1[0].key, scene.bsortBuffer1[1].key);
  // The cycle counts from the number of FILE tokens (none here): 1, then 0.
  stepLensFlares(0);
  EXPECT_EQ(scene.omniLight[0].lensMap, 1);
  stepLensFlares(1);
  EXPECT_EQ(scene.omniLight[0].lensMap, 0);
  sceneRelease(scene);

  // LENS_MAP equal to the number of lens pictures, and a FILE word in a comment that moves
  // the cycle one slot on: every slot past the last lens picture shows the last one.
  writeFile(dir_ / "last.tex",
            "VERSION 13 FRAME_RATE 1 FOG NO\n"
            "MATERIAL COMPRESSION 1 DIRECTORY d\\ RENDER_TYPE 1 COLOR 255 255 255\n"
            "/* FILE old */ LENS_TEXTURE FLARE1 LENS_TEXTURE FLARE2\n"
            "OMNI_LIGHT FUNCTION ON RADIUS1 2 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 3 LENS_MAP 2 0 1 SPEED 1\n");
  setSceneFiles("lamp.3ds", "last.tex");
  Scene last{};
  load(last);
  EXPECT_EQ(last.omniLight[0].lensMap, 1);
  ASSERT_EQ(last.omniLight[0].nbrLensFrame, 3);
  EXPECT_EQ((std::vector<int32_t>(last.omniLight[0].frame, last.omniLight[0].frame + 3)),
            (std::vector<int32_t>{1, 1, 1}));
  sceneRelease(last);

  // A scene with a camera only: two empty sort buffers, no texture slots.
  writeFile(dir_ / "empty.3ds", mainChunk(namedObject("Camera01", cameraChunk(0, -100, 0, 0, 0, 0)), ""));
  writeFile(dir_ / "empty.tex", "VERSION 13 FRAME_RATE 1 FOG NO COMPRESSION 0 DIRECTORY x");
  setSceneFiles("empty.3ds", "empty.tex");
  Scene empty{};
  load(empty);
  currentFrame = 0;  // a scene without keyframer data has frame 0 only
  EXPECT_NE(empty.bsortBuffer1, nullptr);
  EXPECT_NE(empty.bsortBuffer2, nullptr);
  EXPECT_EQ(empty.nbrmaterial, 0);
  EXPECT_EQ(empty.rawtext, nullptr);
  renderSceneFrame();
  EXPECT_EQ(empty.nbrsort, 0);
  sceneRelease(empty);
}

}  // namespace
}  // namespace vrk
