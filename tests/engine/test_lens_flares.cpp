// Frame-rate reader, lens-flare blocks and the flare cycle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/lens_flares.h"
#include "engine_fixtures.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

// Lights and texture slots; the lens pictures are the slots from firstLens on (by
// default every slot).
struct LightScene {
  // Zero-initialised, so every array pointer that the constructor does not set starts null.
  Scene s{};
  // Allocates one more zeroed omni-light record than asked for and points currentScene at this
  // record, so the reader and stepLensFlares act on it; each LightScene must therefore outlive
  // those calls.
  LightScene(int lights, int slots, int firstLens = 0, int lensPictures = -1) {
    s.nbromni = lights;
    s.omniLight = static_cast<OmniLight*>(std::calloc(lights + 1, sizeof(OmniLight)));
    s.nbrmaterial = slots;
    s.firstLensSlot = firstLens;
    // A negative count means "every slot from firstLens on"; for example 8 slots with firstLens 0
    // give 8 lens pictures.
    s.nbrLensPicture = lensPictures < 0 ? slots - firstLens : lensPictures;
    currentScene = &s;
  }
  ~LightScene() { freeSceneArrays(s); }
};

class LensFlares : public testing::Test {
 protected:
  void SetUp() override {
    resetEngineForTest();
    // The same name appears as the second line of the LensKeyword report checked in
    // ReaderFailuresTable.
    copyName(textureScriptName, "scene.tex");
  }
  // Rewrites scene.tex in the temporary directory; the tests then enter that directory with
  // ScopedCurrentDir so that the bare name resolves.
  void write(const std::string& text) { writeFile(dir_ / "scene.tex", text); }
  TempDir dir_;
};

// One OMNI_LIGHT block with a three-frame cycle, pictures 0, 1 and 2, each shown for two ticks.
constexpr char kOneLight[] =
    "FILE a FILE b /* FILE c */ FILE d\n"
    "OMNI_LIGHT FUNCTION SUN RADIUS1 1.5 RADIUS2 3 SCALE_X 2 SCALE_Y 0.5 NBR_FRAME 3 LENS_MAP 0 1 2 SPEED 2\n";

TEST_F(LensFlares, CycleStepsEverySpeedTicks) {
  write(kOneLight);
  ScopedCurrentDir cd(dir_.path());
  LightScene scene(1, 8);
  vrk_readAndModifyLensFlares();
  OmniLight& light = scene.s.omniLight[0];
  EXPECT_EQ(light.active, 1);
  EXPECT_EQ(light.radius1, 1.5f);
  EXPECT_EQ(light.radius2, 3.0f);
  EXPECT_EQ(light.scaleX, 2.0f);
  EXPECT_EQ(light.scaleY, 0.5f);
  EXPECT_EQ(light.speed, 2);
  // Four FILE tokens, one of them in a comment: pictures 0, 1, 2 are slots 4, 5, 6.
  const struct {
    int tick;
    int lensMap;
  } steps[] = {{0, 4}, {1, 4}, {2, 5}, {3, 5}, {4, 6}, {6, 4}, {7, 4}, {8, 5}};
  // With SPEED 2 the cycle index is tick / 2 modulo 3: tick 4 gives index 2, slot 6, and tick 6
  // gives 3, which wraps to 0, slot 4.
  for (const auto& step : steps) {
    stepLensFlares(step.tick);
    EXPECT_EQ(light.lensMap, step.lensMap) << "tick " << step.tick;
  }
}

TEST_F(LensFlares, ReaderFailuresTable) {
  struct Case {
    const char* label;
    int lights;
    std::string script;
    FatalKind kind;
    std::string text;  // missing key, or the general message
  } cases[] = {
      {"second block missing", 2, kOneLight, FatalKind::LensKeyword, "OMNI_LIGHT"},
      {"SPEED missing", 1, "OMNI_LIGHT FUNCTION X RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 1 LENS_MAP 0",
       FatalKind::LensKeyword, "SPEED"},
      {"NBR_FRAME 0", 1, "OMNI_LIGHT FUNCTION X RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 0 LENS_MAP SPEED 1",
       FatalKind::General, "NBR_FRAME 0 de la lumiere 0 : il faut au moins une image\n"},
      {"SPEED 0", 1, "OMNI_LIGHT FUNCTION X RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 1 LENS_MAP 0 SPEED 0",
       FatalKind::General, "SPEED 0 de la lumiere 0 : il faut au moins 1\n"},
      {"cycle too long for any machine", 1,
       "OMNI_LIGHT FUNCTION X RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 2000000000 LENS_MAP 0 SPEED 1",
       FatalKind::General, "malloc failure - S.omniLight[0].frame in vrk_readAndModifyLensFlares\n"},
      {"cycle beyond the slots", 1, "OMNI_LIGHT FUNCTION X RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 1 LENS_MAP 9 SPEED 1",
       FatalKind::General, "LENS_MAP 9 de la lumiere 0 ne designe aucune texture chargee\n"},
  };
  // Each case writes its own script and builds a fresh scene, so no light or picture count carries
  // over. The "second block missing" case asks for two lights against a one-block script, and the
  // huge NBR_FRAME makes the cycle allocation fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write(c.script);
    ScopedCurrentDir cd(dir_.path());
    LightScene scene(c.lights, 8);
    try {
      vrk_readAndModifyLensFlares();
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.kind, c.kind);
      // General failures are matched on their full message; keyword failures are matched on the
      // missing keyword alone.
      EXPECT_EQ(c.kind == FatalKind::General ? e.message : e.keyword, c.text);
      if (c.kind == FatalKind::LensKeyword) {
        EXPECT_NE(formatFatalReport(e).find("String ERROR in vrk_lensTools_searchString!\nscene.tex\n"),
                  std::string::npos);
      }
    }
  }
}

// A lens value becomes the slot firstLens plus the value plus any offset from FILE words, capped
// at the last lens slot. With firstLens 2 and 3 pictures, values 3, 0 and 2 give slots 4, 2 and 4.
TEST_F(LensFlares, SlotsPastTheLastPictureShowTheLastOne) {
  struct Case {
    const char* label;
    int slots, firstLens, lensPictures;
    std::string script;
    std::vector<int32_t> frames;
  } cases[] = {
      // Two material pictures, then three lens pictures in slots 2 to 4.
      {"value equal to the number of pictures", 5, 2, 3, "FILE a FILE b", {4, 2, 4}},
      // The comment's FILE word moves every picture one slot on; 2 lands past the last.
      {"FILE word in a comment", 5, 2, 3, "FILE a /* FILE x */ FILE b", {4, 3, 4}},
      // Without lens pictures a flare has nothing to show.
      {"no lens pictures", 2, 2, 0, "FILE a FILE b", {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The script's LENS_MAP is last, 0, last - 1; with no pictures this becomes 0, 0, 0, and each
    // value maps to -1.
    const int last = c.lensPictures;
    write(c.script + "\nOMNI_LIGHT FUNCTION ON RADIUS1 1 RADIUS2 1 SCALE_X 1 SCALE_Y 1 NBR_FRAME 3 LENS_MAP " +
          std::to_string(last) + " 0 " + std::to_string(last > 0 ? last - 1 : 0) + " SPEED 1\n");
    ScopedCurrentDir cd(dir_.path());
    LightScene scene(1, c.slots, c.firstLens, c.lensPictures);
    vrk_readAndModifyLensFlares();
    const OmniLight& light = scene.s.omniLight[0];
    EXPECT_EQ(std::vector<int32_t>(light.frame, light.frame + light.nbrLensFrame), c.frames);
  }
}

// The light stays inactive, yet its fields are still read; LENS_MAP 41 is stored as written even
// though the scene has only 2 slots.
TEST_F(LensFlares, NotUsedFlareKeepsItsSettings) {
  write("OMNI_LIGHT FUNCTION NOT_USED RADIUS1 4 RADIUS2 5 SCALE_X 1 SCALE_Y 1 NBR_FRAME 2 LENS_MAP 40 41 SPEED 3");
  ScopedCurrentDir cd(dir_.path());
  LightScene scene(1, 2);
  vrk_readAndModifyLensFlares();
  EXPECT_EQ(scene.s.omniLight[0].active, 0);
  EXPECT_EQ(scene.s.omniLight[0].radius1, 4.0f);
  EXPECT_EQ(scene.s.omniLight[0].frame[1], 41);
}

TEST_F(LensFlares, FrameRate) {
  ScopedCurrentDir cd(dir_.path());
  const struct {
    const char* script;
    int rate;
  } cases[] = {{"FRAME_RATE 2", 2}, {"/* FRAME_RATE 3 */ FRAME_RATE 1", 1}, {"FRAME_RATE fast", 1}};
  // The commented-out rate is skipped, and a word where a number belongs reads as 1.
  for (const auto& c : cases) {
    write(c.script);
    EXPECT_EQ(vrk_getFrameRate("scene.tex"), c.rate) << c.script;
  }
  // A script with no FRAME_RATE fails with the KeywordSearch kind, while a file that cannot be
  // opened gives a General-style message naming the file.
  write("SCENE_NAME x");
  try {
    vrk_getFrameRate("scene.tex");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind, FatalKind::KeywordSearch);
    EXPECT_EQ(e.keyword, "FRAME_RATE");
  }
  try {
    vrk_getFrameRate("none.tex");
    FAIL();
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "fopen failure - unable to open none.tex in vrk_getFrameRate in scntools\n");
  }
}

}  // namespace
}  // namespace vrk
