// Smooth motion: frames presented at a rate of their own (the screen's refresh rate, or the
// frame rate of a video) while the show's logic, music and fades stay on the 70 Hz tick.
// Presentation k falls at tick origin + k * 70 / rate; a frame presented at tick T is shown
// at the presentation times in [T, T + 1): none, one or several. A scene part draws the
// later ones of a tick itself (in-between frames, handed over with holdInBetweenFrame);
// every other frame is shown again at each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vrk {

// Presentations per second in millihertz; 0: off, one frame per tick as the show has it.
// A change of rate starts the count of presentations again at the next frame.
void setSmoothRate(int millihertz);
int smoothRate();
inline bool smoothMotion() { return smoothRate() > 0; }

// The fractions of a tick (0 <= f < 1, in order) past tick of the presentation times in
// [tick, tick + 1), for a frame that will be presented at tick; at most `most` of them.
// Before the first presentation the count starts at tick.
int presentationFractions(int64_t tick, float* fractions, int most);
constexpr int kMostPresentationsPerTick = 8;  // up to 560 presentations per second

// The frame shown at the second, third... presentation of the frame presented next: the
// back buffer as the screen gets it (width x height pixels of 16 bits).
void holdInBetweenFrame(const uint8_t* pixels, int width, int height);
// Forgets the held frames (a loop that ends without presenting).
void dropInBetweenFrames();

// One presentation: its number since the count began, its fraction of a tick past the
// frame's tick and the pixels shown.
struct Presentation {
  int64_t index;
  float fraction;
  const uint8_t* pixels;
};

// The presentations of a frame presented at tick, each passed to show in order (none when no
// presentation time falls in its tick); the held in-between frames are shown at the second
// and later ones, the frame itself at the others. The held frames are forgotten after.
// Presentation times no frame was presented for are skipped, or, with lateFrameCatchesUp
// (a screen, where a late frame is better than none), the last of them shows this frame
// (at fraction 0). Returns how many were shown.
int presentAtPresentationTimes(int64_t tick, const uint8_t* pixels, const std::function<void(const Presentation&)>& show,
                               bool lateFrameCatchesUp = false);

// Restores the start state: off, nothing counted or held.
void resetSmoothMotion();

}  // namespace vrk
