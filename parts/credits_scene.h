// The credits scene: a 3D scene with two small animated picture sequences added over it,
// and four wobbling credit pictures with the scene drawn on top as additive wireframe.
#pragma once

#include <cstdint>

#include "engine/scene.h"

namespace vrk {

constexpr int kCreditPictures = 4;      // cred1 to cred4, 320 x 200
constexpr int kSequenceFrames = 5;      // im16_01 to im16_05 and im17_01 to im17_05, 200 x 200
constexpr int kSequenceLength = 17;     // counter values 1 to 17 show a frame
constexpr int kSequenceTickStep = 12;   // ticks per sequence frame

// State of the credits scene part.
struct CreditsSceneState {
  Scene creditsScene;                                 // the part's scene record
  uint16_t* creditPictures[kCreditPictures] = {};     // RGB555, 320 x 200 each
  uint16_t* sequenceAPictures[kSequenceFrames] = {};  // im16_0N, RGB555, 200 x 200
  uint16_t* sequenceBPictures[kSequenceFrames] = {};  // im17_0N, RGB555, 200 x 200
  volatile int32_t creditsSeqA = 0;                   // sequence A counter: 0 idle, 1..17 a frame, then past the end
  volatile int32_t creditsSeqB = 0;                   // sequence B counter, same meaning
  const uint16_t* creditsSeqAPicture = nullptr;       // picture sequence A showed last
  const uint16_t* creditsSeqBPicture = nullptr;       // picture sequence B showed last
  int32_t creditFlashLatch[kCreditPictures] = {};     // 1 once the white flash of that credit picture started
};
extern CreditsSceneState creditsPart;  // the one instance

// Frame number N (1 to 5) of the sequence pictures for counter values 1 to 17.
extern const int kSequenceTable[kSequenceLength];

// The credit picture (0 to 3) shown at that music position and row, or -1.
int creditWindow(uint32_t position, uint32_t row);

void creditsTick();

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadCreditsScene();
void runCreditsScene();
void freeCreditsScene();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetCreditsScene();

}  // namespace vrk
