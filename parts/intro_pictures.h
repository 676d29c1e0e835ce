// Intro pictures: three backgrounds in turn under a long text picture scrolling with
// additive blending, a one-frame flash of a phrase, jittering fragments of a logo at the
// end, the whole darkened by a slow pulse. Timed by its own tick counter.
#pragma once

#include <cstdint>

namespace vrk {

constexpr int kIntroTextRows = 2400;          // rows of the scrolling text picture
constexpr int kIntroCounterStart = -25;       // introCounter when the program starts
constexpr int kIntroTextBackTick = 980;       // background 2, the text scrolls back
constexpr int kIntroFragmentsTick = 1330;     // text off, fragments on, background 1
constexpr int kIntroDoneTick = 1680;          // the part ends

// State of the intro pictures part.
struct IntroPicturesState {
  uint16_t* introBackgrounds[3] = {};                  // 320 x 240 RGB555: pic001, introcss, crame
  uint16_t* introFlashPicture = nullptr;               // 320 x 240 RGB555: the phrase flashed at row 10
  uint16_t* introTextPicture = nullptr;                // 320 x 2400 RGB555: the scrolling text
  uint16_t* introFragmentPicture = nullptr;            // 160 x 120 RGB555: the logo the fragments come from
  volatile int32_t introCounter = kIntroCounterStart;  // ticks of the part's own clock, from -25
  volatile int32_t introScroll = 0;                    // pixel offset into the text picture (reads stay inside it)
  volatile int32_t introScrollSpeed = 0;               // pixels added to introScroll every second tick
  volatile int32_t introBackground = 0;                // background shown, 0 to 2
  volatile int32_t introTextOff = 0;                   // 1 once the text is no longer drawn
  volatile int32_t introFragmentsOn = 0;               // 1 while the logo fragments are drawn
  volatile int32_t introDone = 0;                      // 1 when the part is over
};
extern IntroPicturesState introPart;  // the one instance

// The tick hook: advances the part's clock and scroll, switches the phases. Never draws.
void introTick();

// Everything a frame draws before it is presented: background, fragments, flash or text,
// the scroll start at row 13, then the fades (first rows) or the pulsing darkening.
void drawIntroFrame();

// The offset in pixels at which the text is read for a scroll value: held inside the text
// picture, so a scroll that runs below its top or past its end shows the top or the end.
int32_t introTextReadOffset(int32_t scroll);

// The darkening level of the pulse after the first rows: trunc(15 sin(counter degrees) + 16),
// 1 to 31.
int introDarkenLevel(int32_t counter);

// The steps of the show sequence: load, run and release (see parts/show_parts.h).
void loadIntroPictures();
void runIntroPictures();
void freeIntroPictures();

// Releases what the part holds and gives it a fresh state (see resetShowState).
void resetIntroPictures();

}  // namespace vrk
