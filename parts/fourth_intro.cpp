// Intro part 4 pictures: the first part of the fourth music block.
#include "parts/fourth_intro.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/timer.h"
#include "effects/mixing.h"
#include "effects/noise.h"
#include "effects/random.h"
#include "image/vpk.h"
#include "parts/part_framework.h"
#include "parts/show_parts.h"
#include "platform/retrace.h"
#include "runtime/debug_overlay.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"

namespace vrk {

uint16_t* part4Suicide = nullptr;
uint16_t* part4Necro = nullptr;
uint16_t* part4Cyborg = nullptr;
uint8_t* introPart4Pic1_32 = nullptr;
uint8_t* introPart4Pic2_32 = nullptr;
uint8_t* introPart4ConvertBuffer = nullptr;
// Volatile so every loop condition rereads the values that part4Tick advances between frames.
volatile int32_t part4Fast = 0;
volatile int32_t part4Slow = 0;
volatile int32_t part4WhiteFadeLatch = 0;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kScreenPixels = kWidth * kHeight;
constexpr size_t kScreenBytes = kScreenPixels * 2;
constexpr size_t kPicture32Bytes = size_t{kScreenPixels} * 4;
constexpr int kSlowTicks = 6;             // ticks per part4Slow step
constexpr uint32_t kWhiteFadeRow = 26;    // rows above this in position 1 start the white fade
constexpr int kWhiteFadeSpeed = 10;
constexpr int kOpeningFadeSpeed = 8;
// Stopping at 255 keeps part4Fast % 256 from wrapping to 0 during the cross-fade, which would jump
// the weight back to 256.
constexpr int kCrossFadeEnd = 255;        // the cross-fade runs while part4Fast is below this
constexpr int kFlickerLevel = 26;         // darkening of the third picture: 26 + rand mod 4

// All three 32-bit buffers have the same size of 320 × 240 × 4 = 307200 bytes; a null from malloc
// goes to fatalError with the caller's message.
uint8_t* allocatePicture32(const char* failure) {
  auto* picture = static_cast<uint8_t*>(std::malloc(kPicture32Bytes));
  if (!picture) fatalError(failure);
  return picture;
}

// Nulling the pointer after freeing means a later free or reset of the same buffer passes nullptr
// to std::free, which does nothing.
void freeBuffer(auto*& buffer) {
  std::free(buffer);
  buffer = nullptr;
}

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
      // part4Slow is set to 0 when this phase starts and then rises, so both noise arguments rise
      // with it. At part4Slow 4 the call gets 5 to 7 and 5, and the picture is then darkened by 26
      // to 29.
      const int slow = part4Slow;
      addNoise(slow + 1 + rand() % 3, slow + 1);
      darkenPixels(backBuffer, kScreenPixels, kFlickerLevel + rand() % 4);
      return;
    }
  }
  // Both values are drawn separately from 1 to odds, so Noise10 passes two values between 1 and 10
  // that change every frame.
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
  part4Fast = part4Fast + 1;
  if (tickCount % kSlowTicks == 0) part4Slow = part4Slow + 1;
  // The latch makes the white fade start only once. Position 1 stays above row 26 for many ticks,
  // and without the latch fadeOutToWhite would be restarted on each of them.
  if (!part4WhiteFadeLatch && musicPosition == 1 && musicRow > kWhiteFadeRow) {
    fadeOutToWhite(kWhiteFadeSpeed);
    part4WhiteFadeLatch = 1;
  }
}

void drawPart4CrossFade() {
  // While the run loop draws, k equals part4Fast. The weight 256 − k therefore falls from 255 at
  // part4Fast 1 to 2 at 254.
  const int k = part4Fast % 256;
  crossFade32(introPart4Pic1_32, introPart4Pic2_32, introPart4ConvertBuffer, 256 - k, kScreenPixels,
              transparencyTable);
  convert32To15(introPart4ConvertBuffer, backBuffer, kScreenPixels);
}

void loadIntroPart4Pictures() {
  vrk_loadPackedRaw_15bpp(&part4Suicide, "datas\\suicide.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&part4Necro, "datas\\necro.vpk", kScreenBytes);
  vrk_loadPackedRaw_15bpp(&part4Cyborg, "datas\\cyborg.vpk", kScreenBytes);
  introPart4Pic1_32 = allocatePicture32("malloc failure - introPart4Pic1_32\n");
  introPart4Pic2_32 = allocatePicture32("malloc failure - introPart4Pic2_32\n");
  introPart4ConvertBuffer = allocatePicture32("malloc failure - introPart4ConvertBuffer\n");
  convert15To32(part4Suicide, introPart4Pic1_32, kScreenPixels);
  convert15To32(part4Necro, introPart4Pic2_32, kScreenPixels);
}

void runIntroPart4Pictures() {
  // The hook is installed before the opening fade, so the counters and the white-fade check run
  // from the first frame.
  tickHook = part4Tick;
  fadeInFromBlack(kOpeningFadeSpeed);
  while (!escapeHeld() && fadeRunning(3)) showPictureFrame(part4Suicide, Extra::None);
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicRow < 42) showPictureFrame(part4Suicide, Extra::None);
  if (escapeHeld()) return;
  beginPhase();
  // Restarting at 1 makes the cross-fade begin from the first picture, whatever part4Fast reached
  // in the earlier phases.
  part4Fast = 1;
  while (!escapeHeld() && part4Fast < kCrossFadeEnd) {
    drawPart4CrossFade();
    pollMusicStatus();
    if (backspaceHeld()) drawDebugOverlay();
    finishFrame();
  }
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicRow < 46) showPictureFrame(part4Necro, Extra::None);
  if (escapeHeld()) return;
  // After this wait the noise odds on the second picture step down: 20 until row 52, 10 until row
  // 62, then 5 until position 1.
  beginPhase();
  while (!escapeHeld() && musicRow < 52) showPictureFrame(part4Necro, Extra::Noise20);
  while (!escapeHeld() && musicRow < 62) showPictureFrame(part4Necro, Extra::Noise10);
  if (escapeHeld()) return;
  beginPhase();
  while (!escapeHeld() && musicPosition < 1) showPictureFrame(part4Necro, Extra::Noise5);
  if (escapeHeld()) return;
  beginPhase();
  // Resetting part4Slow makes the third picture's noise start from its smallest arguments. The
  // phase lasts until position 2, and part4Tick starts the white fade inside it at position 1, row
  // 27.
  part4Slow = 0;
  while (!escapeHeld() && musicPosition < 2) showPictureFrame(part4Cyborg, Extra::FadingNoise);
}

void freeIntroPart4Pictures() {
  tickHook = emptyTickHook;
  freeBuffer(part4Suicide);
  freeBuffer(part4Necro);
  freeBuffer(part4Cyborg);
  freeBuffer(introPart4ConvertBuffer);
}

void resetIntroPart4Pictures() {
  freeIntroPart4Pictures();
  freeBuffer(introPart4Pic1_32);
  freeBuffer(introPart4Pic2_32);
  // Clearing the latch lets a later run start the white fade again.
  part4Fast = 0;
  part4Slow = 0;
  part4WhiteFadeLatch = 0;
}

}  // namespace vrk
