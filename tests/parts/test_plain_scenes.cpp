// The plain scene parts: their tick hooks against tables of music positions and rows, and
// short headless runs on the generated data set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parts/part_framework.h"
#include "parts/part_fixture.h"
#include "parts/plain_scenes.h"
#include "parts/show_parts.h"
#include "raster/raster_state.h"
#include "runtime/music.h"
#include "video/fades.h"

namespace vrk {
namespace {

// Fade channels (1 to 4) that a call started, as a bit mask (bit c for channel c); the
// channels are stopped again so that the next start shows.
int takeStartedFades() {
  int mask = 0;
  for (int c = 0; c < kFadeChannels; ++c) {
    if (fadeChannels[c].running) mask |= 1 << (c + 1);
    fadeChannels[c].running = 0;
  }
  return mask;
}

struct HookStep {
  uint32_t position;
  uint32_t row;
  int startedFades;  // mask of takeStartedFades
  int speed;         // speed of the started fade
};

void runHookTable(void (*hook)(), const std::vector<HookStep>& steps) {
  for (const HookStep& s : steps) {
    SCOPED_TRACE(testing::Message() << "position " << s.position << " row " << s.row);
    musicPosition = s.position;
    musicRow = s.row;
    hook();
    for (int c = 0; c < kFadeChannels; ++c) {
      if (s.startedFades & 1 << (c + 1)) {
        EXPECT_EQ(fadeChannels[c].speed, s.speed);
      }
    }
    EXPECT_EQ(takeStartedFades(), s.startedFades);
  }
}

class PlainSceneHooks : public testing::Test {
 protected:
  void SetUp() override { resetShowState(); }
  void TearDown() override { resetShowState(); }
};

constexpr int kWhiteIn = 1 << 2;   // channel 2
constexpr int kBlackOut = 1 << 4;  // channel 4

TEST_F(PlainSceneHooks, OeilFlashesOnceAtPosition9) {
  runHookTable(oeilTick, {{8, 63, 0, 0}, {9, 0, kWhiteIn, 1}, {9, 1, 0, 0}, {10, 0, 0, 0}, {9, 0, 0, 0}});
}

TEST_F(PlainSceneHooks, FinalFadesOutOnceAfterRow5OfPosition6) {
  runHookTable(finalTick, {{5, 63, 0, 0},
                           {6, 5, 0, 0},
                           {6, 6, kBlackOut, 4},
                           {6, 7, 0, 0},
                           {9, 0, kWhiteIn, 1},  // the module never gets there in the show
                           {9, 1, 0, 0}});
  EXPECT_EQ(plainParts.finalFadeLatch, 1);
}

TEST_F(PlainSceneHooks, NouvoFadeAndGreyRows) {
  runHookTable(nouvoTick, {{7, 64, 0, 0}, {7, 65, kBlackOut, 11}, {7, 66, 0, 0}});
  // nouvoGrey: set to 10 on rows 0-29 of position 5, then one less every tick.
  const struct {
    uint32_t position, row;
    int32_t grey;
  } cases[] = {{5, 0, 9}, {5, 29, 9}, {5, 30, 8}, {6, 0, 7}, {5, 10, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " row " << c.row);
    musicPosition = c.position;
    musicRow = c.row;
    nouvoTick();
    EXPECT_EQ(plainParts.nouvoGrey, c.grey);
  }
}

TEST_F(PlainSceneHooks, AccesFlashChainAndFundaRows) {
  std::vector<std::pair<uint32_t, uint32_t>> flashes;  // (position, row) of each white flash
  int32_t maladeFrom = -1;
  for (uint32_t position = 26; position <= 34; ++position) {
    for (uint32_t row = 0; row < 32; ++row) {
      SCOPED_TRACE(testing::Message() << "position " << position << " row " << row);
      forceRenderType = 1;
      musicPosition = position;
      musicRow = row;
      const int32_t counter = plainParts.accesCounter;
      accesTick();
      EXPECT_EQ(forceRenderType, 0);
      EXPECT_EQ(plainParts.accesFlash, (position >= 27 && position <= 29 && row < 8) ? 1 : 0);
      const int started = takeStartedFades();
      if (started) {
        EXPECT_EQ(started, kWhiteIn);
        EXPECT_EQ(fadeChannels[1].speed, 1);
        flashes.emplace_back(position, row);
        EXPECT_EQ(plainParts.accesCounter, 1);  // reset by the step, then counted
      } else {
        EXPECT_EQ(plainParts.accesCounter, counter + 1);
      }
      if (plainParts.accesMalade && maladeFrom < 0) maladeFrom = static_cast<int32_t>(position * 100 + row);
    }
  }
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{30, 1}, {30, 7}, {31, 1}, {31, 7},
                                                               {32, 1}, {32, 7}, {33, 1}, {33, 7}};
  EXPECT_EQ(flashes, expected);
  EXPECT_EQ(plainParts.accesStep, 8);
  EXPECT_EQ(maladeFrom, 3001);
  EXPECT_EQ(plainParts.accesMalade, 1);  // never cleared
}

class PlainSceneRuns : public test::PartTest {};

struct ScenePart {
  const char* name;
  void (*load)();
  void (*run)();
  void (*release)();
  std::vector<int> rows;      // rows of each position of the module played
  uint32_t endPosition;       // musicPosition when the run returns on its own
};

// Two rows per position, eight in positions 30 to 33 where the flash steps wait for row 7.
std::vector<int> accesRows() {
  std::vector<int> rows = test::evenRows(36, 2);
  for (int p = 30; p <= 33; ++p) rows[p] = 8;
  return rows;
}

const std::vector<ScenePart>& sceneParts() {
  static const std::vector<ScenePart> parts = {
      {"incub", loadIncubScene, runIncubScene, freeIncubScene, {2, 2, 2, 2, 2, 2, 8, 8, 2, 2}, 8},
      {"oeil", loadOeilScene, runOeilScene, freeOeilScene, test::evenRows(12, 2), 11},
      {"acces", loadAccesScene, runAccesScene, freeAccesScene, accesRows(), 34},
      {"final", loadFinalScene, runFinalScene, freeFinalScene, {1, 1, 1, 1, 1, 1, 200}, 6},
      {"nouvo", loadNouvoScene, runNouvoScene, freeNouvoScene, test::evenRows(12, 2), 8},
  };
  return parts;
}

TEST_F(PlainSceneRuns, ShortRunEndsAtItsMusicPosition) {
  for (const ScenePart& part : sceneParts()) {
    SCOPED_TRACE(part.name);
    startEngine(part.rows);
    part.load();
    const int before = presentedFrames();
    part.run();
    const int frames = presentedFrames() - before;
    EXPECT_EQ(musicPosition, part.endPosition);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(tickHook == emptyTickHook, part.run == runIncubScene);
    part.release();
    EXPECT_EQ(tickHook, emptyTickHook);
    stopModule();
  }
  EXPECT_EQ(plainParts.oeilClosingLatch, 1);
  EXPECT_EQ(plainParts.finalFadeLatch, 1);
  EXPECT_EQ(plainParts.accesStep, 8);
  EXPECT_EQ(plainParts.greetIndex, 4);  // rows 2 and 6 of positions 6 and 7, one frame each
}

TEST_F(PlainSceneRuns, FinalDoesNotShowTheFrameAfterItsFade) {
  startEngine({1, 1, 1, 1, 1, 1, 200});
  loadFinalScene();
  runFinalScene();
  EXPECT_FALSE(fadeRunning(Fade::OutToBlack));
  const std::vector<uint8_t>& frame = dynamic_cast<HeadlessDisplay&>(platformDisplay()).lastFrame();
  ASSERT_FALSE(frame.empty());
  for (uint8_t byte : frame) ASSERT_EQ(byte, 0) << "the last frame shown is the black one";
  freeFinalScene();
}

TEST_F(PlainSceneRuns, EndHoldingOnEntryOrEscapePresentsNoFrame) {
  for (const ScenePart& part : sceneParts()) {
    SCOPED_TRACE(part.name);
    startEngine(part.rows);
    part.load();
    for (bool escape : {false, true}) {
      SCOPED_TRACE(escape ? "escape held" : "music past the end");
      plainParts.finalFadeLatch = 0;
      for (FadeChannel& channel : fadeChannels) channel.running = 0;  // the oeil's closing fade
      keyState[kKeyEscape] = escape ? 1 : 0;
      if (!escape) {
        if (part.run == runFinalScene) {
          plainParts.finalFadeLatch = 1;  // the fade was started and has run out
        } else {
          int ticks = 1;  // one row per tick: into the end position
          for (uint32_t p = 0; p < part.endPosition; ++p) ticks += part.rows[p];
          passTicks(ticks);
        }
      }
      const int before = presentedFrames();
      part.run();
      EXPECT_EQ(presentedFrames(), before);
    }
    keyState[kKeyEscape] = 0;
    part.release();
    stopModule();
  }
}

TEST_F(PlainSceneRuns, AccesStartsAtFrame1000) {
  startEngine(test::evenRows(36, 2));
  loadAccesScene();
  keyState[kKeyEscape] = 1;
  runAccesScene();
  EXPECT_EQ(timerFrame, 1000);
  EXPECT_EQ(currentScene, &plainParts.accesScene);
  EXPECT_EQ(fogDistance, 512000.0f);
  keyState[kKeyEscape] = 0;
  freeAccesScene();
}

}  // namespace
}  // namespace vrk
