// The composer: chord progressions, grooves written as step strings and hand-written
// melodies, laid out position by position on the show's music timeline. Each
// position gets its own pattern; row 0 of every pattern sets speed and BPM.
#include <cstring>
#include <fstream>

#include "core/errors.h"
#include "tools/vrkmusic/music.h"
#include "tools/vrkmusic/synth.h"

namespace vrk::music {
namespace {

// Channel plan. The tempo effects live in the effect columns of the two drum
// channels, which carry no other effects.
constexpr int kChannels = 10;
constexpr int kKickChannel = 0;   // kick; speed effect on row 0
constexpr int kSnareChannel = 1;  // snare and clap; BPM effect on row 0
constexpr int kHatChannel = 2;
constexpr int kFxChannel = 3;  // crash, boom, riser
constexpr int kBassChannel = 4;
constexpr int kLeadChannel = 5;
constexpr int kArpChannel = 6;  // pluck arpeggios, bells, stabs
constexpr int kPadChannel = 7;  // three voices: 7, 8, 9
constexpr int kPadVoices = 3;

constexpr uint8_t kEffectSetSpeed = 0x0F;
constexpr uint8_t kDrumNote = 49;  // C-4: drums play at their own rate

// XM note number of pitch class `pc` in `octave` (C-0 = 1).
int xmNote(int octave, int pc) { return octave * 12 + pc + 1; }

// The note of pitch class `pc` (0..11, any integer accepted) at or above `low` and below low + 12.
int noteInRange(int pc, int low) {
  const int lowPc = (low - 1) % 12;
  return low + (((pc - lowPc) % 12) + 12) % 12;
}

uint8_t volumeColumn(int volume) { return static_cast<uint8_t>(0x10 + volume); }

class PatternBuilder {
 public:
  explicit PatternBuilder(int rows) {
    pattern_.rows = rows;
    pattern_.cells.assign(static_cast<size_t>(rows) * kChannels, XmCell{});
  }
  int rows() const { return pattern_.rows; }

  void note(int row, int channel, int note, int instrument, int volume) {
    XmCell& c = cell(row, channel);
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = volumeColumn(volume);
  }
  void keyOff(int row, int channel) {
    XmCell& c = cell(row, channel);
    if (c.note == 0) c.note = kXmKeyOff;
  }
  bool isEmpty(int row, int channel) { return cell(row, channel).note == 0; }
  // Effects on melodic channels only; the drum channels keep their columns for tempo.
  void effect(int row, int channel, uint8_t type, uint8_t param) {
    if (channel == kKickChannel || channel == kSnareChannel) fatalError("composer: effect in a tempo channel\n");
    XmCell& c = cell(row, channel);
    c.effect = type;
    c.param = param;
  }
  void tempo(int row, int speed, int bpm) {
    if (speed < 1 || speed >= 0x20 || bpm < 0x20 || bpm > 0xFF) fatalError("composer: tempo out of range\n");
    XmCell& s = cell(row, kKickChannel);
    s.effect = kEffectSetSpeed;
    s.param = static_cast<uint8_t>(speed);
    XmCell& b = cell(row, kSnareChannel);
    b.effect = kEffectSetSpeed;
    b.param = static_cast<uint8_t>(bpm);
  }
  XmPattern take() { return std::move(pattern_); }

 private:
  XmCell& cell(int row, int channel) {
    if (row < 0 || row >= pattern_.rows || channel < 0 || channel >= kChannels)
      fatalError("composer: cell outside the pattern\n");
    return pattern_.cells[static_cast<size_t>(row) * kChannels + channel];
  }
  XmPattern pattern_;
};

// ---- harmony ----

struct Chord {
  int root;  // semitones above the key
  bool minor;
};
int chordTone(const Chord& c, int index) {
  static constexpr int kMinor[5] = {0, 3, 7, 12, 15};
  static constexpr int kMajor[5] = {0, 4, 7, 12, 16};
  return c.root + (c.minor ? kMinor[index] : kMajor[index]);
}

// i VI iv V (harmonic minor), i VII VI V, i VI III VII.
const std::vector<Chord> kProgressionA = {{0, true}, {8, false}, {5, true}, {7, false}};
const std::vector<Chord> kProgressionB = {{0, true}, {10, false}, {8, false}, {7, false}};
const std::vector<Chord> kProgressionC = {{0, true}, {8, false}, {3, false}, {10, false}};

// Melody characters: scale degrees of the natural minor key from the melody's
// base octave ('0' root .. 'e' two octaves up), 'x'/'y' leading tone in the first and
// second octave, 'X' leading tone below; '-' releases, '.' holds.
int melodySemitones(char c) {
  static constexpr int kDegrees[15] = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20, 22, 24};
  if (c >= '0' && c <= '9') return kDegrees[c - '0'];
  if (c >= 'a' && c <= 'e') return kDegrees[10 + c - 'a'];
  if (c == 'x') return 11;
  if (c == 'y') return 23;
  if (c == 'X') return -1;
  fatalError("composer: bad melody character\n");
}

// Phrases of 64 rows over the four chords of kProgressionA (16 rows per chord).
constexpr const char* kPhraseCalm =
    "7..7..9.7..4.2.."
    "5..5..4.2..0..2."
    "3..3..5.7..5.3.."
    "4...x...8...4.-.";
constexpr const char* kPhraseHigh =
    "b.9.7.9.b.9.7.4."
    "c.9.5.9.c.9.7.9."
    "a.7.3.7.a.c.a.7."
    "b...y.8.b...8.-.";
// Over kProgressionB (i VII VI V).
constexpr const char* kPhraseDrive =
    "7.7.4.7.9.7.4.2."
    "6.6.3.6.8.6.3.1."
    "5.5.2.5.7.5.2.0."
    "4.x.4.8.7.x.4.-.";
// Over kProgressionC (i VI III VII), long notes.
constexpr const char* kPhraseWide =
    "7.......4...5..."
    "5.......7...9..."
    "9.......7...5..."
    "6.......8...-...";

// ---- grooves: one character per row, repeated over the pattern ----

struct Groove {
  const char* kick;   // 'x' full, 'g' soft
  const char* snare;  // 'x' snare, 'c' clap, 'g' ghost snare
  const char* hat;    // 'x' closed, 'g' soft closed, 'o' open
  const char* bass;   // 'r' root, 'o' octave, 'f' fifth, 't' third, '-' release
  const char* arp;    // '0'..'4' chord tone, '.' nothing
};

constexpr Groove kGrooveFull = {"x...x...x...x...", "....c.......c...", "..x...x...x...o.", "..r.r.r...r.o.r.",
                                "0.1.2.3.0.1.2.4."};
constexpr Groove kGrooveDrive = {"x...x...x...x..x", "....x..g....x...", "xgxgxgxgxgxgxgxg", "r.rrr.ror.rrr.ro",
                                 "0120312041203124"};
constexpr Groove kGrooveBreak = {"x.........x.....", "....x.......x..g", "x.x.x.x.x.x.x.xg", "r......r..r...o.",
                                 "0...2...1...3..."};
constexpr Groove kGrooveHalf = {"x.........x.....", "........x.......", "x...x...x...x...", "r.......r...f...",
                                "0.2.3.2.0.2.4.2."};
constexpr Groove kGrooveSparse = {"x...............", nullptr, "........g.......", "r...............",
                                  nullptr};
constexpr Groove kGrooveNone = {nullptr, nullptr, nullptr, nullptr, nullptr};

// ---- one position ----

struct Block {
  int rows = 64;
  int speed = 6;
  int bpm = 125;
  Groove groove = kGrooveNone;
  const char* melody = nullptr;  // 64-row phrase over 16-row chords, aligned with the progression
  bool pad = false;
  bool reese = false;  // bass on the detuned reese instead of the plucked bass
  bool arp = true;     // play the groove's arpeggio
  const std::vector<Chord>* progression = &kProgressionA;
  int chordRows = 16;
  int chordOffset = 0;  // progression index at row 0
  bool crash = false;   // crash cymbal on row 0
  int grooveStart = 0;  // drums, bass, arpeggio and melody play on rows grooveStart..grooveEnd-1
  int grooveEnd = 256;
};

struct Context {
  int key;  // pitch class of the key root
};

Chord chordAt(const Block& b, int row) {
  const auto& p = *b.progression;
  return p[static_cast<size_t>(b.chordOffset + row / b.chordRows) % p.size()];
}

char stepOf(const char* pattern, int row) {
  if (!pattern) return '.';
  const size_t n = std::strlen(pattern);
  return pattern[static_cast<size_t>(row) % n];
}

void placeDrums(PatternBuilder& p, const Groove& g, int step, int row) {
  switch (stepOf(g.kick, step)) {
    case 'x': p.note(row, kKickChannel, kDrumNote, kKick, 64); break;
    case 'g': p.note(row, kKickChannel, kDrumNote, kKick, 40); break;
  }
  switch (stepOf(g.snare, step)) {
    case 'x': p.note(row, kSnareChannel, kDrumNote, kSnare, 54); break;
    case 'c': p.note(row, kSnareChannel, kDrumNote, kClap, 52); break;
    case 'g': p.note(row, kSnareChannel, kDrumNote, kSnare, 20); break;
  }
  switch (stepOf(g.hat, step)) {
    case 'x': p.note(row, kHatChannel, kDrumNote, kClosedHat, 36); break;
    case 'g': p.note(row, kHatChannel, kDrumNote, kClosedHat, 18); break;
    case 'o': p.note(row, kHatChannel, kDrumNote, kOpenHat, 30); break;
  }
}

void placeBass(PatternBuilder& p, const Block& b, const Context& ctx, int step, int row) {
  const char c = stepOf(b.groove.bass, step);
  if (c == '.') return;
  if (c == '-') {
    p.keyOff(row, kBassChannel);
    return;
  }
  const Chord chord = chordAt(b, row);
  const int root = noteInRange(ctx.key + chord.root, xmNote(2, 2));  // D-2 .. C#3
  int note = root;
  if (c == 'o') note = root + 12;
  if (c == 'f') note = root + 7;
  if (c == 't') note = root + (chord.minor ? 3 : 4);
  p.note(row, kBassChannel, note, b.reese ? kReese : kBass, b.reese ? 46 : 50);
}

void placeArp(PatternBuilder& p, const Block& b, const Context& ctx, int step, int row) {
  const char c = stepOf(b.groove.arp, step);
  if (!b.arp || c < '0' || c > '4') return;
  const Chord chord = chordAt(b, row);
  const int base = noteInRange(ctx.key + chord.root, xmNote(4, 7));  // G-4 .. F#5
  p.note(row, kArpChannel, base + chordTone(chord, c - '0') - chord.root, kPluck, 26);
}

void placeMelody(PatternBuilder& p, const Block& b, const Context& ctx, int row) {
  if (!b.melody) return;
  const char c = stepOf(b.melody, row + b.chordOffset * 16);
  if (c == '.') return;
  if (c == '-') {
    p.keyOff(row, kLeadChannel);
    return;
  }
  const int base = noteInRange(ctx.key, xmNote(4, 0));
  p.note(row, kLeadChannel, base + melodySemitones(c), kLead, 34);
}

// The chord's triad in a fixed register (the range keeps the voicing close from chord to chord).
void placePadChord(PatternBuilder& p, const Chord& chord, const Context& ctx, int row, int volume) {
  static constexpr uint8_t kVoicePanning[kPadVoices] = {0x50, 0x80, 0xB0};
  for (int v = 0; v < kPadVoices; ++v) {
    const int note = noteInRange(ctx.key + chordTone(chord, v), xmNote(3, 7));  // G-3 .. F#4
    p.note(row, kPadChannel + v, note, kPad, volume);
    p.effect(row, kPadChannel + v, 0x08, kVoicePanning[v]);
  }
}

void releaseChannel(PatternBuilder& p, int row, int channel) {
  if (p.isEmpty(row, channel)) p.keyOff(row, channel);
}

// Builds a pattern from a block: tempo, drums, bass, arpeggio, melody and pads.
PatternBuilder renderBlock(const Block& b, const Context& ctx) {
  PatternBuilder p(b.rows);
  p.tempo(0, b.speed, b.bpm);
  for (int row = 0; row < b.rows; ++row) {
    if (row >= b.grooveStart && row < b.grooveEnd) {
      const int step = row - b.grooveStart;
      placeDrums(p, b.groove, step, row);
      placeBass(p, b, ctx, step, row);
      placeArp(p, b, ctx, step, row);
      placeMelody(p, b, ctx, row);
    }
    if (b.pad && row % b.chordRows == 0) placePadChord(p, chordAt(b, row), ctx, row, 30);
  }
  if (b.crash) p.note(0, kFxChannel, kDrumNote, kCrash, 44);
  // A rising snare fill leads out of every long pattern that has a backbeat.
  if (b.groove.snare && b.rows >= 48 && b.grooveEnd >= b.rows)
    for (int i = 0; i < 4; ++i) p.note(b.rows - 4 + i, kSnareChannel, kDrumNote, kSnare, 22 + 8 * i);
  // Whatever a part does not play is released at its start, so nothing hangs over.
  if (b.grooveEnd < b.rows) {
    releaseChannel(p, b.grooveEnd, kBassChannel);
    releaseChannel(p, b.grooveEnd, kLeadChannel);
  }
  if (!b.groove.bass) releaseChannel(p, 0, kBassChannel);
  if (!b.melody) releaseChannel(p, 0, kLeadChannel);
  if (!b.pad)
    for (int v = 0; v < kPadVoices; ++v) releaseChannel(p, 0, kPadChannel + v);
  return p;
}

void hit(PatternBuilder& p, int row, int instrument, int volume) { p.note(row, kFxChannel, kDrumNote, instrument, volume); }
void stab(PatternBuilder& p, const Context& ctx, const Chord& chord, int row, int volume) {
  p.note(row, kArpChannel, noteInRange(ctx.key + chord.root, xmNote(4, 0)), kStab, volume);
}
void bell(PatternBuilder& p, const Context& ctx, int row, int semitones, int volume) {
  p.note(row, kArpChannel, noteInRange(ctx.key, xmNote(4, 0)) + semitones, kBell, volume);
}

XmModule newModule(const char* name, int speed, int bpm, int restart) {
  static const std::vector<XmInstrument> instruments = buildInstruments();
  XmModule m;
  m.name = name;
  m.channels = kChannels;
  m.speed = speed;
  m.bpm = bpm;
  m.restartPosition = restart;
  m.instruments = instruments;
  return m;
}

void append(XmModule& m, PatternBuilder&& p) {
  m.orders.push_back(static_cast<uint8_t>(m.patterns.size()));
  m.patterns.push_back(p.take());
}

// ---- module 1: intro, rings, logos, credits, fan (D minor) ----

// Position 0 at 17/125: a slow pad and drone with the intro's flash at row 10, bells
// from the text scroll (row 13), a heartbeat from row 22, hits on the rings' fade
// (row 100), the logo (120) and the title (141), and a snare roll into the credits.
PatternBuilder moduleOneIntro(const Context& ctx) {
  Block b;
  b.rows = 160;
  b.speed = 17;
  b.pad = true;
  b.reese = true;
  b.groove = {nullptr, nullptr, nullptr, "r...............", nullptr};
  PatternBuilder p = renderBlock(b, ctx);
  hit(p, 0, kBoom, 48);
  hit(p, 10, kCrash, 52);
  p.note(10, kKickChannel, kDrumNote, kKick, 64);
  static constexpr int kBellTones[8] = {3, 2, 1, 2, 4, 2, 1, 0};
  for (int row = 13, k = 0; row < 100; row += 3, ++k) {
    const Chord chord = chordAt(b, row);
    p.note(row, kArpChannel, noteInRange(ctx.key + chord.root, xmNote(4, 7)) + chordTone(chord, kBellTones[k % 8]) - chord.root,
           kBell, 22 + (k % 4 == 0 ? 8 : 0));
  }
  for (int row = 22; row < 144; row += 8) {
    p.note(row, kKickChannel, kDrumNote, kKick, 60);
    p.note(row + 1, kKickChannel, kDrumNote, kKick, 36);
  }
  for (int row = 64; row < 144; row += 2) p.note(row, kHatChannel, kDrumNote, kClosedHat, row % 4 == 0 ? 16 : 28);
  for (int row = 96; row < 144; row += 8) p.note(row + 4, kSnareChannel, kDrumNote, kClap, 44);
  hit(p, 100, kCrash, 52);
  hit(p, 120, kBoom, 56);
  p.note(120, kKickChannel, kDrumNote, kKick, 64);
  for (int row = 124; row < 141; row += 4) stab(p, ctx, chordAt(b, row), row, 22);
  hit(p, 141, kCrash, 52);
  stab(p, ctx, chordAt(b, 141), 141, 40);
  for (int row = 144; row < 160; ++row) p.note(row, kSnareChannel, kDrumNote, kSnare, 14 + (row - 144) * 3);
  hit(p, 150, kRiser, 44);
  return p;
}

XmModule composeModuleOne() {
  const Context ctx{2};
  XmModule m = newModule("vemo-1", 17, 125, 0);
  append(m, moduleOneIntro(ctx));
  static constexpr int kFanFlashRows[] = {3, 11, 19, 24, 27, 35, 43, 51, 57, 59};
  for (int position = 1; position <= 11; ++position) {
    Block b;
    b.chordOffset = 0;
    switch (position) {
      case 1: b.groove = kGrooveFull; b.crash = true; break;
      case 2: b.groove = kGrooveFull; b.melody = kPhraseCalm; break;
      case 3: b.groove = kGrooveFull; b.melody = kPhraseCalm; b.pad = true; b.crash = true; break;
      case 4: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.pad = true; break;
      case 5:
      case 6: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.arp = false; b.reese = true; b.crash = true; break;
      case 7: b.groove = {nullptr, nullptr, nullptr, "r...............", kGrooveFull.arp}; b.pad = true; b.reese = true; break;
      case 8: b.groove = kGrooveFull; b.melody = kPhraseHigh; b.pad = true; b.crash = true; break;
      case 9: b.groove = kGrooveDrive; b.melody = kPhraseCalm; b.reese = true; break;
      case 10: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.pad = true; b.crash = true; break;
      case 11: b.groove = kGrooveHalf; b.melody = kPhraseCalm; b.pad = true; b.crash = true; break;
    }
    PatternBuilder p = renderBlock(b, ctx);
    // Credit sequences restart on rows 32 (positions 1, 2) and 0 (position 2).
    if (position == 1 || position == 2) hit(p, 32, kCrash, 40);
    if (position == 2) hit(p, 0, kCrash, 40);
    if (position == 3 || position == 4)
      for (int row : {0, 32}) stab(p, ctx, chordAt(b, row), row, 36);
    // The fan's flash frames.
    if (position == 5 || position == 6)
      for (int row : kFanFlashRows) stab(p, ctx, chordAt(b, row), row, 44);
    // The twirl: a breakdown that rises back into position 8.
    if (position == 7) {
      hit(p, 0, kBoom, 54);
      hit(p, 39, kRiser, 48);
    }
    append(m, std::move(p));
  }
  return m;
}

// ---- module 2: lapin to mixi (A minor, 5/125) ----

PatternBuilder moduleTwoLapin(const Context& ctx) {
  Block b;
  b.speed = 12;
  b.pad = true;
  b.groove = kGrooveDrive;
  b.grooveStart = 42;  // the ripple starts
  PatternBuilder p = renderBlock(b, ctx);
  p.tempo(9, 5, 125);
  hit(p, 0, kBoom, 52);
  hit(p, 12, kRiser, 48);
  for (int row = 9; row < 42; row += 2) p.note(row, kHatChannel, kDrumNote, kClosedHat, 12 + (row - 9) / 2);
  for (int row = 16; row < 42; row += 4) p.note(row, kBassChannel, noteInRange(ctx.key, xmNote(2, 2)), kReese, 40);
  hit(p, 42, kCrash, 52);
  return p;
}

XmModule composeModuleTwo() {
  const Context ctx{9};
  XmModule m = newModule("vemo-2", 12, 125, 0);
  append(m, moduleTwoLapin(ctx));
  for (int position = 1; position <= 35; ++position) {
    Block b;
    b.speed = 5;
    if (position <= 9) {
      b.rows = 64;
    } else if (position == 10) {
      b.rows = 32;
    } else if (position <= 13) {
      b.rows = 24;
    } else if (position <= 17) {
      b.rows = 56;
    } else if (position <= 33) {
      b.rows = 32;
    } else {
      b.rows = position == 34 ? 64 : 32;
    }
    const int half = (position % 2) * 2;  // second half of a phrase in 32-row patterns
    switch (position) {
      case 1: b.groove = kGrooveFull; b.progression = &kProgressionB; b.melody = kPhraseDrive; b.pad = true; b.crash = true; break;
      case 2: b.groove = kGrooveBreak; b.progression = &kProgressionB; b.reese = true; break;
      case 3: b.groove = kGrooveBreak; b.progression = &kProgressionB; b.melody = kPhraseDrive; b.reese = true; b.crash = true; break;
      case 4: b.groove = kGrooveFull; break;
      case 5: b.groove = kGrooveFull; b.melody = kPhraseCalm; break;
      case 6: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.pad = true; b.crash = true; break;
      case 7: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.pad = true; break;
      case 8: b.groove = kGrooveDrive; b.progression = &kProgressionB; b.melody = kPhraseDrive; b.reese = true; b.crash = true; break;
      case 9: b.groove = kGrooveDrive; b.progression = &kProgressionB; b.melody = kPhraseDrive; b.pad = true; b.crash = true; break;
      case 10: b.groove = kGrooveHalf; b.pad = true; b.arp = false; break;
      case 11: case 12: case 13:
        b.groove = {nullptr, nullptr, nullptr, "r.......................", nullptr};
        b.reese = true; b.pad = true; b.chordRows = 24; b.chordOffset = position - 11; b.progression = &kProgressionC;
        break;
      case 14: case 15:
        b.groove = kGrooveHalf; b.progression = &kProgressionC; b.pad = true; b.crash = true; b.reese = true; break;
      case 16: case 17:
        b.groove = kGrooveBreak; b.progression = &kProgressionC; b.melody = kPhraseWide; b.crash = true; break;
      case 18: case 19: case 20: case 21:
        b.groove = {position >= 20 ? kGrooveSparse.kick : nullptr, nullptr, kGrooveDrive.hat, kGrooveBreak.bass, nullptr};
        b.pad = true; b.chordOffset = half; break;
      case 22: case 23: case 24: case 25:
        b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.chordOffset = half; b.crash = position == 22; break;
      case 26: case 27: case 28: case 29:
        b.groove = kGrooveFull; b.reese = true; b.melody = position == 26 ? nullptr : kPhraseCalm; b.chordOffset = half; break;
      case 30: case 31: case 32: case 33:
        b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.chordOffset = half; b.arp = false; break;
      case 34: b.groove = kGrooveFull; b.melody = kPhraseHigh; b.pad = true; b.crash = true; break;
      case 35: b.pad = true; break;
    }
    PatternBuilder p = renderBlock(b, ctx);
    if (position == 10 || position == 20 || position == 21 || position == 35) hit(p, 0, kBoom, 52);
    if (position >= 11 && position <= 13)
      for (int row = 0; row < b.rows; row += 6) bell(p, ctx, row, chordTone(chordAt(b, row), (row / 6) % 4), 24);
    if (position >= 14 && position <= 17) stab(p, ctx, chordAt(b, 32), 32, 40);  // the picture window opens
    if (position >= 27 && position <= 29) {  // the acces flashes: a snare roll over rows 0-7
      hit(p, 0, kCrash, 44);
      for (int row = 0; row < 8; ++row) p.note(row, kSnareChannel, kDrumNote, kSnare, 24 + row * 4);
    }
    if (position >= 30 && position <= 33)  // the white steps
      for (int row : {1, 7}) stab(p, ctx, chordAt(b, row), row, 42);
    append(m, std::move(p));
  }
  return m;
}

// ---- module 3: the final scene (C minor, 6/125) ----

XmModule composeModuleThree() {
  const Context ctx{0};
  XmModule m = newModule("vemo-3", 6, 125, 0);
  for (int position = 0; position <= 6; ++position) {
    Block b;
    b.rows = position == 6 ? 32 : 48;
    b.progression = &kProgressionC;
    b.chordOffset = position == 6 ? 0 : position * 3;
    b.pad = true;
    switch (position) {
      case 0: b.groove = {nullptr, nullptr, nullptr, "r...............", nullptr}; b.reese = true; break;
      case 1: b.groove = kGrooveHalf; b.reese = true; b.arp = false; break;
      case 2: b.groove = kGrooveFull; b.melody = kPhraseWide; b.crash = true; break;
      case 3: b.groove = kGrooveFull; b.melody = kPhraseWide; break;
      case 4: b.groove = kGrooveDrive; b.melody = kPhraseWide; b.crash = true; b.reese = true; break;
      case 5: b.groove = kGrooveDrive; b.melody = kPhraseWide; break;
      case 6: b.groove = {"x...............", nullptr, nullptr, "r...............", nullptr}; b.grooveEnd = 1; b.crash = true; break;
    }
    PatternBuilder p = renderBlock(b, ctx);
    if (position == 0) {
      hit(p, 0, kBoom, 52);
      for (int row = 4; row < 48; row += 4) bell(p, ctx, row, chordTone(chordAt(b, row), (row / 4) % 5), 24);
    }
    if (position == 6) {  // the closing chord rings out under the fade
      bell(p, ctx, 0, 12, 40);
      for (int v = 0; v < kPadVoices; ++v) p.keyOff(20, kPadChannel + v);
      p.keyOff(20, kBassChannel);
    }
    append(m, std::move(p));
  }
  return m;
}

// ---- module 4: intro part 4, nouvo, end scroller (F minor) ----

// Position 0: a broken beat until row 41, four slow chord hits at 31/62 (rows 42-45,
// the cross-fade), then a heavy half-time at 12/125.
PatternBuilder moduleFourIntro(const Context& ctx) {
  Block b;
  b.rows = 72;
  b.groove = kGrooveBreak;
  b.progression = &kProgressionB;
  b.reese = true;
  b.grooveEnd = 42;
  PatternBuilder p = renderBlock(b, ctx);
  p.tempo(42, 31, 62);
  p.tempo(46, 12, 125);
  for (int i = 0; i < 4; ++i) {
    const int row = 42 + i;
    const Chord chord = kProgressionA[static_cast<size_t>(i)];
    placePadChord(p, chord, ctx, row, 34);
    stab(p, ctx, chord, row, 40);
    p.note(row, kBassChannel, noteInRange(ctx.key + chord.root, xmNote(2, 2)), kReese, 48);
    p.note(row, kKickChannel, kDrumNote, kKick, 64);
  }
  hit(p, 42, kCrash, 52);
  hit(p, 43, kBoom, 48);
  for (int row = 46; row < 72; ++row) {
    const int step = row - 46;
    const Chord chord = kProgressionB[static_cast<size_t>(step / 8) % 4];
    if (step % 4 == 0) p.note(row, kKickChannel, kDrumNote, kKick, 64);
    if (step % 8 == 4) p.note(row, kSnareChannel, kDrumNote, kSnare, 56);
    if (step % 2 == 0) p.note(row, kHatChannel, kDrumNote, kClosedHat, 20);
    if (step % 8 == 0) {
      p.note(row, kBassChannel, noteInRange(ctx.key + chord.root, xmNote(2, 2)), kReese, 48);
      placePadChord(p, chord, ctx, row, 28);
    }
    if (step % 2 == 1) p.note(row, kArpChannel, noteInRange(ctx.key + chordTone(chord, step % 5), xmNote(4, 7)), kPluck, 24);
  }
  hit(p, 46, kCrash, 48);
  return p;
}

XmModule composeModuleFour() {
  const Context ctx{5};
  XmModule m = newModule("vemo-4", 6, 125, 8);
  append(m, moduleFourIntro(ctx));
  for (int position = 1; position <= 13; ++position) {
    Block b;
    b.rows = position == 1 ? 62 : position == 5 ? 48 : position == 7 ? 104 : position >= 8 ? 64 : 32;
    const int half = (position % 2) * 2;
    switch (position) {
      case 1: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.pad = true; b.crash = true; break;
      case 2: case 3: case 4:
        b.groove = position == 4 ? kGrooveDrive : kGrooveFull; b.progression = &kProgressionB; b.melody = kPhraseDrive;
        b.reese = true; b.chordOffset = half; b.crash = position == 2; break;
      case 5: b.groove = kGrooveFull; b.pad = true; b.grooveStart = 30; break;  // grey rows 0-29
      case 6: b.groove = kGrooveDrive; b.melody = kPhraseHigh; b.chordOffset = half; b.crash = true; break;
      case 7: b.groove = kGrooveFull; b.melody = kPhraseCalm; b.pad = true; b.grooveEnd = 64; break;
      case 8: b.groove = kGrooveHalf; b.progression = &kProgressionC; b.pad = true; b.crash = true; break;
      case 9: b.groove = kGrooveBreak; b.progression = &kProgressionC; b.pad = true; b.reese = true; break;
      case 10: b.groove = kGrooveBreak; b.progression = &kProgressionC; b.melody = kPhraseWide; b.reese = true; break;
      case 11: case 12: b.groove = kGrooveFull; b.progression = &kProgressionC; b.melody = kPhraseWide; b.pad = true; break;
      case 13: b.groove = kGrooveHalf; b.progression = &kProgressionC; b.melody = kPhraseWide; b.pad = true; break;
    }
    PatternBuilder p = renderBlock(b, ctx);
    if (position == 1) hit(p, 37, kRiser, 50);  // under the white fade from row 27
    if (position == 5) {
      hit(p, 5, kRiser, 46);
      hit(p, 30, kCrash, 50);
    }
    if (position == 7) {  // the black fade from row 65: the beat stops, bells ring out
      hit(p, 64, kBoom, 52);
      for (int row = 64; row < 100; row += 6) bell(p, ctx, row, chordTone(chordAt(b, row), (row / 6) % 4), 20);
    }
    append(m, std::move(p));
  }
  return m;
}

}  // namespace

std::string moduleFileName(int index) { return "vemo-" + std::to_string(index) + ".xm"; }

std::vector<uint8_t> composeModule(int index) {
  switch (index) {
    case 1: return writeXm(composeModuleOne());
    case 2: return writeXm(composeModuleTwo());
    case 3: return writeXm(composeModuleThree());
    case 4: return writeXm(composeModuleFour());
  }
  fatalErrorf("No music module %d\n", index);
}

void writeModules(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int index = 1; index <= kModuleCount; ++index) {
    const std::vector<uint8_t> bytes = composeModule(index);
    const std::filesystem::path path = dir / moduleFileName(index);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) fatalErrorf("Cannot write %s\n", path.string().c_str());
  }
}

}  // namespace vrk::music
