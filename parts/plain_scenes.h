// The plain scene parts (incub, oeil, acces, final and nouvo): the common scene loop with
// pictures blended over the scene, white flashes and closing fades on music events.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

// State of the incub, oeil, acces, final and nouvo scene parts.
struct PlainScenesState {
  Scene incubScene;                      // scene record of the incub part
  Scene oeilScene;                       // scene record of the oeil part
  Scene accesScene;                      // scene record of the acces part
  Scene finalScene;                      // scene record of the final part
  Scene nouvoScene;                      // scene record of the nouvo part
  uint16_t* greetsPicture = nullptr;     // "greets": 320 x 400 RGB555, ten strips of 320 x 40
  uint16_t* lab2Picture = nullptr;       // "lab2": 174 x 240 RGB555
  uint16_t* maladePicture = nullptr;     // "malade": 320 x 240 RGB555
  uint16_t* fundaPicture = nullptr;      // "funda": 320 x 200 RGB555
  uint16_t* funda2Picture = nullptr;     // "funda2": 320 x 200 RGB555
  int32_t greetIndex = 0;                // greeting strip shown next by the incub part, 0 to 9
  volatile int32_t oeilFlashLatch = 0;   // 1 once oeilTick started the white flash of position 9
  int32_t oeilClosingLatch = 0;          // 1 once the oeil run started its closing fade
  volatile int32_t accesStep = 0;        // white flashes of the acces chain taken so far, 0 to 8
  volatile int32_t accesMalade = 0;      // 1 once a flash step turned the "malade" picture on
  volatile int32_t accesCounter = 0;     // ticks since the last flash step
  volatile int32_t accesFlash = 0;       // 1 while the "funda" flash rows play
  volatile int32_t finalFlashLatch = 0;  // 1 once finalTick started the white flash of position 9
  volatile int32_t finalFadeLatch = 0;   // 1 once finalTick started the closing fade
  volatile int32_t nouvoGrey = 0;        // ticks of grey picture left (counts down every tick)
  volatile int32_t nouvoFadeLatch = 0;   // 1 once nouvoTick started the closing fade
};
extern PlainScenesState plainParts;  // the one instance

// Tick hooks: compare the music status, start fades, set latches; never draw.
void oeilTick();
void accesTick();
void finalTick();
void nouvoTick();

// Ticks after a flash step during which the "malade" picture is added.
constexpr int32_t kAccesMaladeTicks = 38;

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadIncubScene();
void runIncubScene();
void freeIncubScene();
void loadOeilScene();
void runOeilScene();
void freeOeilScene();
void loadAccesScene();
void runAccesScene();
void freeAccesScene();
void loadFinalScene();
void runFinalScene();
void freeFinalScene();
void loadNouvoScene();
void runNouvoScene();
void freeNouvoScene();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetPlainScenes();

}  // namespace vrk
