// FastTracker 2 extended module (XM, version 0x0104) records and their writer.
// The records hold exactly what the writer stores; the writer packs patterns and
// delta-encodes the 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::music {

constexpr int kXmMaxChannels = 32;
constexpr int kXmMaxRows = 256;
constexpr int kXmMaxEnvelopePoints = 12;
constexpr uint8_t kXmKeyOff = 97;   // note value that releases the instrument

// One pattern cell; 0 means "empty" in every field.
struct XmCell {
  uint8_t note = 0;        // 1..96 (C-0..B-7), 97 key off
  uint8_t instrument = 0;  // 1-based
  uint8_t volume = 0;      // volume column byte (0x10..0x50 set volume 0..64)
  uint8_t effect = 0;      // effect type (0x0F = F speed/BPM)
  uint8_t param = 0;       // effect parameter
  bool operator==(const XmCell&) const = default;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows x channels, row-major
};

struct XmEnvelopePoint {
  uint16_t tick;   // envelope position in ticks
  uint16_t value;  // 0..64
};

struct XmEnvelope {
  std::vector<XmEnvelopePoint> points;  // empty = envelope off
  int sustainPoint = -1;                // -1 = no sustain
};

struct XmSample {
  std::vector<int16_t> data;  // 16-bit signed PCM
  uint32_t loopStart = 0;     // in samples
  uint32_t loopLength = 0;    // in samples; 0 = no loop
  uint8_t volume = 64;        // 0..64
  int8_t finetune = 0;        // -128..127 (1/128 semitone)
  uint8_t panning = 128;      // 0..255
  int8_t relativeNote = 0;    // semitones added to the played note
};

// Automatic vibrato applied by the player to every note of an instrument.
struct XmVibrato {
  uint8_t type = 0;   // 0 sine, 1 square, 2 ramp down, 3 ramp up
  uint8_t sweep = 0;  // ticks to reach full depth
  uint8_t depth = 0;  // 0..15
  uint8_t rate = 0;   // 0..63
};

struct XmInstrument {
  std::string name;
  XmSample sample;
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  uint16_t fadeout = 0;  // volume fadeout per tick after key off (0..0xFFF)
  XmVibrato vibrato;
};

struct XmModule {
  std::string name;
  int channels = 8;
  int speed = 6;    // default ticks per row
  int bpm = 125;    // default BPM
  int restartPosition = 0;
  std::vector<uint8_t> orders;  // pattern index per song position
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// Serialises the module. Throws vrk::FatalError when a count or size is out of the
// format's range (an internal fault of the composer, never of user data).
std::vector<uint8_t> writeXm(const XmModule& module);

}  // namespace vrk::music
