// Loading whole scenes: a corpus scene with its texture script drawn frame after frame,
// the load's failures, and the memory it accounts.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/pipeline.h"
#include "engine/read3ds.h"
#include "engine_fixtures.h"
#include "runtime/errors.h"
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
    setSceneFiles(sceneCorpus("3ds/assimp_CameraRollAnim.3ds").c_str(), "box.tex");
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
  setSceneFiles(sceneCorpus("3ds/assimp_RotatingCube.3DS").c_str(), "box.tex");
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

}  // namespace
}  // namespace vrk
