// Intro part 4 pictures: the first part of the fourth music block.
#include "parts/intro_part4_pictures.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/timer.h"
#include "effects/mixing.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

// The single state record that part4Tick, the frame loops and the load and free steps all read and
// write.
IntroPart4State introPart4;

namespace {

constexpr int kSlowTicks = 6;             // ticks per part4Slow step
constexpr uint32_t kWhiteFadeRow = 26;    // rows above this in position 1 start the white fade
constexpr int kWhiteFadeSpeed = 10;
constexpr int kOpeningFadeSpeed = 8;
constexpr int kCrossFadeEnd = 255;        // the cross-fade runs while part4Fast is below this
constexpr int kFlickerLevel = 26;         // darkening of the third picture: 26 + rand mod 4

// What a phase adds to its picture before the fades.
enum class Extra { None, Noise20, Noise10, Noise5, FadingNoise };

void addPhaseExtra(Extra extra) {
  int odds = 0;
  switch (extra) {
    case Extra::None:
      return;
    case Extra::Noise20: odds = 20; break;
    case Extra::Noise10: odds = 10; break;
    case Extra::Noise5: odds = 5; break;
    case Extra::FadingNoise: {
      // This phase starts with part4Slow at 0, so the arguments begin at 1 to 3 and 1 and grow
      // each time the hook steps part4Slow. The darkening on top varies from 26 to 29 every frame.
      const int slow = introPart4.part4Slow;
      addNoise(slow + 1 + rand() % 3, slow + 1);
      darkenPixels(backBuffer, kScreenPixels, kFlickerLevel + rand() % 4);
      return;
    }
  }
  // rand() % odds gives 0 to odds − 1, so each argument lies between 1 and odds: 1 to 5 for
  // Noise5.
  const int speckOdds = 1 + rand() % odds;
  const int rowOdds = 1 + rand() % odds;
  addNoise(rowOdds, speckOdds);
}

// One frame of a still phase: the picture, the overlay, the phase's extra, then out.
void showPictureFrame(const uint16_t* picture, Extra extra) {
  pollMusicStatus();
  std::memcpy(backBuffer, picture, kScreenBytes);
  if (backspaceHeld()) drawDebugOverlay();
  addPhaseExtra(extra);
  finishFrame();
}

// Every phase after the first starts with one extra retrace wait.
void beginPhase() { waitRetrace(); }

}  // namespace

void part4Tick() {
  introPart4.part4Fast = introPart4.part4Fast + 1;
  if (tickCount % kSlowTicks == 0) introPart4.part4Slow = introPart4.part4Slow + 1;
  // Rows above 26 of position 1 hold for many ticks, and the latch limits the white fade to the
  // first of them.
  if (!introPart4.part4WhiteFadeLatch && musicPosition == 1 && musicRow > kWhiteFadeRow) {
    fadeOutToWhite(kWhiteFadeSpeed);
    introPart4.part4WhiteFadeLatch = 1;
  }
}

void drawPart4CrossFade() {
  // k equals part4Fast while the cross-fade loop runs, so the weight goes from 255 down to 2.
  const int k = introPart4.part4Fast % 256;
  crossFade32(introPart4.introPart4Pic1_32, introPart4.introPart4Pic2_32, introPart4.introPart4ConvertBuffer, 256 - k,
              kScreenPixels, transparencyTable);
  convert32To15(introPart4.introPart4ConvertBuffer, backBuffer, kScreenPixels);
}

void loadIntroPart4Pictures() {
  introPart4.part4Suicide = loadPicture15("datas\\suicide.vpk", kScreenPixels);
  introPart4.part4Necro = loadPicture15("datas\\necro.vpk", kScreenPixels);
  introPart4.part4Cyborg = loadPicture15("datas\\cyborg.vpk", kScreenPixels);
  introPart4.introPart4Pic1_32 = allocatePicture32("malloc failure - introPart4Pic1_32\n");
  introPart4.introPart4Pic2_32 = allocatePicture32("malloc failure - introPart4Pic2_32\n");
  // All three 32-bit buffers exist before the conversions, which write into the first two.
  introPart4.introPart4ConvertBuffer = allocatePicture32("malloc failure - introPart4ConvertBuffer\n");
  convert15To32(introPart4.part4Suicide, introPart4.introPart4Pic1_32, kScreenPixels);
  convert15To32(introPart4.part4Necro, introPart4.introPart4Pic2_32, kScreenPixels);
}

void runIntroPart4Pictures() {
  tickHook = part4Tick;
  fadeInFromBlack(kOpeningFadeSpeed);
  while (!escapeHeld() && fadeRunning(Fade::InFromBlack)) showPictureFrame(introPart4.part4Suicide, Extra::None);
  // An escape in any phase ends the run here and skips the remaining phases, leaving the buffers
  // to freeIntroPart4Pictures.
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicRow < 42) showPictureFrame(introPart4.part4Suicide, Extra::None);
  if (escapeHeld()) return;
  beginPhase();
  // The count kept since the start is dropped, so the cross-fade always opens on the first
  // picture.
  introPart4.part4Fast = 1;
  while (!escapeHeld() && introPart4.part4Fast < kCrossFadeEnd) {
    drawPart4CrossFade();
    pollMusicStatus();
    if (backspaceHeld()) drawDebugOverlay();
    finishFrame();
  }
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicRow < 46) showPictureFrame(introPart4.part4Necro, Extra::None);
  if (escapeHeld()) return;
  // From here the second picture gets noise whose odds drop from 20 to 10 at row 52 and to 5 at
  // row 62, holding until position 1.
  beginPhase();
  while (!escapeHeld() && musicRow < 52) showPictureFrame(introPart4.part4Necro, Extra::Noise20);
  while (!escapeHeld() && musicRow < 62) showPictureFrame(introPart4.part4Necro, Extra::Noise10);
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicPosition < 1) showPictureFrame(introPart4.part4Necro, Extra::Noise5);
  if (escapeHeld()) return;
  beginPhase();
  // The third picture's phase lasts until position 2. part4Tick starts the closing white fade
  // inside it, at position 1, row 27.
  introPart4.part4Slow = 0;
  while (!escapeHeld() && musicPosition < 2) showPictureFrame(introPart4.part4Cyborg, Extra::FadingNoise);
}

void freeIntroPart4Pictures() {
  // Clearing the hook first stops part4Tick from running against this part's state after the part
  // ends.
  tickHook = emptyTickHook;
  freeBuffer(introPart4.part4Suicide);
  freeBuffer(introPart4.part4Necro);
  freeBuffer(introPart4.part4Cyborg);
  freeBuffer(introPart4.introPart4ConvertBuffer);
}

void resetIntroPart4Pictures() {
  freeIntroPart4Pictures();
  freeBuffer(introPart4.introPart4Pic1_32);
  freeBuffer(introPart4.introPart4Pic2_32);
  // The buffers are freed before the record is replaced, because the fresh state drops every
  // pointer. The counters and the latch return to 0.
  introPart4 = IntroPart4State{};
}

}  // namespace vrk
