// The plain scene parts (incub, oeil, acces, final and nouvo): the common scene loop with
// pictures blended over the scene, white flashes and closing fades on music events.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

extern Scene incubScene;          // scene record of the incub part
extern Scene oeilScene;           // scene record of the oeil part
extern Scene accesScene;          // scene record of the acces part
extern Scene finalScene;          // scene record of the final part
extern Scene nouvoScene;          // scene record of the nouvo part

extern uint16_t* greetsPicture;   // "greets": 320 x 400 RGB555, ten strips of 320 x 40
extern uint16_t* lab2Picture;     // "lab2": 174 x 240 RGB555
extern uint16_t* maladePicture;   // "malade": 320 x 240 RGB555
extern uint16_t* fundaPicture;    // "funda": 320 x 200 RGB555
extern uint16_t* funda2Picture;   // "funda2": 320 x 200 RGB555

extern int32_t greetIndex;        // greeting strip shown next by the incub part, 0 to 9
extern volatile int32_t oeilFlashLatch;   // 1 once oeilTick started the white flash of position 9
extern int32_t oeilClosingLatch;          // 1 once the oeil run started its closing fade
extern volatile int32_t accesStep;        // white flashes of the acces chain taken so far, 0 to 8
extern volatile int32_t accesMalade;      // 1 once a flash step turned the "malade" picture on
extern volatile int32_t accesCounter;     // ticks since the last flash step
extern volatile int32_t accesFlash;       // 1 while the "funda" flash rows play
extern volatile int32_t finalFlashLatch;  // 1 once finalTick started the white flash of position 9
extern volatile int32_t finalFadeLatch;   // 1 once finalTick started the closing fade
extern volatile int32_t nouvoGrey;        // ticks of grey picture left (counts down every tick)
extern volatile int32_t nouvoFadeLatch;   // 1 once nouvoTick started the closing fade

// Tick hooks: compare the music status, start fades, set latches; never draw.
void oeilTick();
void accesTick();
void finalTick();
void nouvoTick();

// Ticks after a flash step during which the "malade" picture is added.
constexpr int32_t kAccesMaladeTicks = 38;

// Releases nothing; restores the start values of the state above (tests).
void resetPlainScenes();

}  // namespace vrk
