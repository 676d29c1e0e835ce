// Timed screen fades.
#include "video/fades.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/timer.h"
#include "video/framebuffer.h"

namespace vrk {

// Indexed by channel (red, green, blue) and by c * kFadeLevels + level. Each entry holds component
// c faded to that level, already shifted to its RGB555 place so the three results can be OR-ed
// together.
uint16_t darkenTable[3][kFadeLevels * kFadeLevels];
uint16_t whitenTable[3][kFadeLevels * kFadeLevels];
int fadesEnabled = 0;
FadeChannel fadeChannels[kFadeChannels];

uint8_t* noiseBytes = nullptr;
uint16_t* noisePixels = nullptr;
uint16_t* noiseTarget = nullptr;

// Splits each RGB555 pixel into 5-bit components and ORs the three pre-shifted look-ups, so bit 15
// is dropped. level is used as given, with no range check.
void remapPixelsPlain(uint16_t* pixels, int count, int level,
                      const uint16_t (&table)[3][kFadeLevels * kFadeLevels]) {
  const uint16_t* red = table[0];
  const uint16_t* green = table[1];
  const uint16_t* blue = table[2];
  for (int i = 0; i < count; ++i) {
    const unsigned p = pixels[i];
    pixels[i] = static_cast<uint16_t>(red[((p >> 10) & 31) * 32 + level] | green[((p >> 5) & 31) * 32 + level] |
                                      blue[(p & 31) * 32 + level]);
  }
}

namespace {

constexpr int kMaxLevel = 31;
constexpr int kRedShift = 10;
constexpr int kGreenShift = 5;

// trunc(value / (31 / l)) in single precision; 0 when l is 0.
int scaledLevel(int value, int level) {
  if (level == 0) return 0;
  const float step = 31.0f / static_cast<float>(level);
  const float scaled = static_cast<float>(value) / step;
  return static_cast<int>(scaled);
}

void startChannel(int channel, int speed) {
  FadeChannel& fade = fadeChannels[channel];
  fade.speed = speed;
  // A started fade counts down from 31, and stepFades stops it once the level passes 0.
  fade.level = kMaxLevel;
  fade.running = 1;
}

enum class FadeOperation { Whiten, Darken };
struct ChannelUse {
  FadeOperation operation;
  bool inverted;  // applied with 31 - level
};
// Indexed by the channel numbers the four fade functions below start. For channel 0, applied is 31
// - level: 0 at the start leaves pixels as they are, and 31 at the end turns them white. Channel 3
// darkens with the level itself, reaching black at 0.
constexpr ChannelUse kChannelUse[kFadeChannels] = {
    {FadeOperation::Whiten, true},   // out to white
    {FadeOperation::Whiten, false},  // in from white
    {FadeOperation::Darken, true},   // in from black
    {FadeOperation::Darken, false},  // out to black
};

// The three channel tables of one operation and level merged over every 15-bit pixel, built
// when that level is first applied (bit 15 never takes part in the look-up).
constexpr int kPixelValues = 1 << 15;
// Each built table has 32768 entries and is reused until clearCombinedTables empties it. initFades
// and resetFades clear them, so a stale table never hides new base tables.
std::vector<uint16_t> combinedTables[2][kFadeLevels];  // [operation][level], empty until used

const uint16_t* combinedTable(FadeOperation operation, int level) {
  std::vector<uint16_t>& table = combinedTables[static_cast<int>(operation)][level];
  if (table.empty()) {
    const auto& channels = operation == FadeOperation::Whiten ? whitenTable : darkenTable;
    table.resize(kPixelValues);
    for (int p = 0; p < kPixelValues; ++p) {
      uint16_t pixel = static_cast<uint16_t>(p);
      // Each entry comes from the plain remap of one pixel, so both paths give the same colours.
      remapPixelsPlain(&pixel, 1, level, channels);
      table[p] = pixel;
    }
  }
  return table.data();
}

void remapPixels(uint16_t* pixels, int count, int level, FadeOperation operation) {
  if (level < 0 || level > kMaxLevel) {  // never asked for by the parts; kept as it was
    remapPixelsPlain(pixels, count, level, operation == FadeOperation::Whiten ? whitenTable : darkenTable);
    return;
  }
  const uint16_t* table = combinedTable(operation, level);
  // Masks bit 15 before the look-up, matching remapPixelsPlain, which drops it as well.
  for (int i = 0; i < count; ++i) pixels[i] = table[pixels[i] & 0x7FFF];
}

void clearCombinedTables() {
  for (auto& operation : combinedTables) {
    // Swapping with an empty vector frees the memory, which clear() alone would keep.
    for (std::vector<uint16_t>& table : operation) std::vector<uint16_t>().swap(table);
  }
}

void freeNoiseBuffers() {
  std::free(noiseBytes);
  std::free(noisePixels);
  noiseBytes = nullptr;
  noisePixels = nullptr;
  noiseTarget = nullptr;
}

}  // namespace

void initFades() {
  for (int c = 0; c < kFadeLevels; ++c) {
    for (int l = 0; l < kFadeLevels; ++l) {
      // For c = 10 and l = 15: d = trunc(10 / 2.067) = 4, and w = 10 + trunc(21 / 2.067) = 10 + 10
      // = 20.
      const int d = scaledLevel(c, l);
      const int w = c + scaledLevel(kMaxLevel - c, l);
      const int index = c * kFadeLevels + l;
      darkenTable[0][index] = static_cast<uint16_t>(d << kRedShift);
      darkenTable[1][index] = static_cast<uint16_t>(d << kGreenShift);
      darkenTable[2][index] = static_cast<uint16_t>(d);
      whitenTable[0][index] = static_cast<uint16_t>(w << kRedShift);
      whitenTable[1][index] = static_cast<uint16_t>(w << kGreenShift);
      whitenTable[2][index] = static_cast<uint16_t>(w);
    }
  }
  clearCombinedTables();
  fadesEnabled = 1;
  freeNoiseBuffers();
  const size_t pixels = static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight);
  // A zero-sized screen still gets one byte and one pixel, so a null result here always means the
  // allocation failed.
  noiseBytes = static_cast<uint8_t*>(std::malloc(pixels ? pixels : 1));
  noisePixels = static_cast<uint16_t*>(std::malloc(pixels ? pixels * 2 : 2));
  if (!noiseBytes || !noisePixels) fatalError("malloc failure - noisbufer in init a la con\n");
  noiseTarget = backBuffer;
}

void fadeOutToWhite(int speed) { startChannel(0, speed); }
void fadeInFromWhite(int speed) { startChannel(1, speed); }
void fadeInFromBlack(int speed) { startChannel(2, speed); }
void fadeOutToBlack(int speed) { startChannel(3, speed); }

void stepFades() {
  if (!fadesEnabled) return;
  for (FadeChannel& fade : fadeChannels) {
    // A speed below 1 is not supported by the callers; it is skipped rather than divided by.
    if (!fade.running || fade.speed < 1 || tickCount % fade.speed != 0) continue;
    fade.level = fade.level - 1;
    // Running ends only at -1, so level 0 is still applied while the fade lasts.
    if (fade.level == -1) fade.running = 0;
  }
}

void applyFades() {
  // Running channels are applied in channel order onto the same back buffer, each on the result of
  // the one before.
  if (drawingSkipped) return;
  const int count = screenWidth * screenHeight;
  for (int channel = 0; channel < kFadeChannels; ++channel) {
    const FadeChannel& fade = fadeChannels[channel];
    if (!fade.running) continue;
    const int level = fade.level;
    if (level < 0 || level > kMaxLevel) continue;
    const ChannelUse use = kChannelUse[channel];
    const int applied = use.inverted ? kMaxLevel - level : level;
    if (use.operation == FadeOperation::Whiten) {
      whitenPixels(backBuffer, count, applied);
    } else {
      darkenPixels(backBuffer, count, applied);
    }
  }
}

void darkenPixels(uint16_t* pixels, int count, int level) {
  if (drawingSkipped) return;
  remapPixels(pixels, count, level, FadeOperation::Darken);
}

void whitenPixels(uint16_t* pixels, int count, int level) {
  if (drawingSkipped) return;
  remapPixels(pixels, count, level, FadeOperation::Whiten);
}

// Clears the base tables together with the combined ones, so fading before the next initFades
// gives black pixels instead of stale colours.
void resetFades() {
  freeNoiseBuffers();
  fadesEnabled = 0;
  for (FadeChannel& fade : fadeChannels) {
    fade.running = 0;
    fade.speed = 1;
    fade.level = 0;
  }
  std::memset(darkenTable, 0, sizeof darkenTable);
  std::memset(whitenTable, 0, sizeof whitenTable);
  clearCombinedTables();
}

}  // namespace vrk
