// resetShowState after parts were loaded and played: every part's state, the engine's and
// the sound system's are back at their start values, and the same parts load again to the
// same records.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/scene_record.h"
#include "core/timer.h"
#include "parts/cquche_scene.h"
#include "parts/intro_pictures.h"
#include "parts/part_fixture.h"
#include "parts/plain_scenes.h"
#include "parts/show_parts.h"
#include "program/show_state.h"
#include "runtime/music.h"
#include "video/framebuffer.h"

namespace vrk {
namespace {

using ShowState = test::PartTest;

// Loads two parts, moves several parts' counters and the tick hook off their start values, resets,
// then checks each value is back and that incub loads again to the same record.
TEST_F(ShowState, ResetReleasesLoadedPartsAndTheyLoadAgainTheSame) {
  startEngine(test::evenRows(4, 8));
  loadIncubScene();
  loadCqucheScene();
  // Kept from the first load so the reload after the reset can be compared with it.
  const uint32_t incubMemory = plainParts.incubScene.memUsed;
  const int32_t incubFaces = plainParts.incubScene.nbrface;
  // Each of these four values is set away from what the reset should restore: zero, or
  // kIntroCounterStart for the intro counter.
  plainParts.greetIndex = 7;
  plainParts.accesStep = 3;
  cquchePart.cquchePhase2 = 1;
  introPart.introCounter = 500;
  tickHook = accesTick;

  resetShowState();

  EXPECT_EQ(plainParts.incubScene.mesh, nullptr);
  EXPECT_EQ(plainParts.incubScene.nbrface, 0);
  EXPECT_EQ(plainParts.greetsPicture, nullptr);
  EXPECT_EQ(plainParts.lab2Picture, nullptr);
  EXPECT_EQ(plainParts.greetIndex, 0);
  EXPECT_EQ(plainParts.accesStep, 0);
  EXPECT_EQ(cquchePart.cqucheScene.mesh, nullptr);
  EXPECT_EQ(cquchePart.tete_table1, nullptr);
  EXPECT_EQ(cquchePart.cqucheSource, nullptr);
  EXPECT_EQ(cquchePart.cquchePhase2, 0);
  EXPECT_EQ(introPart.introCounter, kIntroCounterStart);
  EXPECT_EQ(currentScene, nullptr);
  // The reset also clears the engine's allocation count, back buffer and sound, so startEngine
  // must run again before any part loads.
  EXPECT_EQ(allocatedMemory, 0u);
  EXPECT_EQ(tickHook, emptyTickHook);
  EXPECT_EQ(backBuffer, nullptr);
  EXPECT_EQ(soundStarted, 0);
  EXPECT_EQ(musicModule, nullptr);

  startEngine(test::evenRows(4, 8));
  loadIncubScene();
  EXPECT_EQ(plainParts.incubScene.memUsed, incubMemory);
  EXPECT_EQ(plainParts.incubScene.nbrface, incubFaces);
  // The greets picture comes back with the incub load, though the reset had cleared it.
  EXPECT_NE(plainParts.greetsPicture, nullptr);
  freeIncubScene();
}

}  // namespace
}  // namespace vrk
