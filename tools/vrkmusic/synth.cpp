// Instrument synthesis: drums from swept sines and filtered noise, pitched sounds by
// additive synthesis of band-limited waves whose loops hold whole numbers of cycles.
#include "tools/vrkmusic/synth.h"

#include <array>
#include <cstddef>

#include "core/constants.h"

namespace vrk::music {
namespace {

constexpr int kTableBits = 14;
constexpr int kTableSize = 1 << kTableBits;  // sine table entries per turn
constexpr int kTableMask = kTableSize - 1;
// Every sample is scaled by this level so that the modules leave 12 dB of headroom at
// the player's default gain: the show plays them at 400% amplification.
constexpr double kMixLevel = 0.40;

// sin(x) for |x| <= pi/2 by its Taylor series, far past double precision.
double sineTaylor(double x) {
  double term = x;
  double sum = x;
  for (int k = 1; k < 14; ++k) {
    term = -term * x * x / static_cast<double>((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

const std::array<double, kTableSize>& sineTable() {
  static const std::array<double, kTableSize> table = [] {
    std::array<double, kTableSize> t{};
    constexpr int quarter = kTableSize / 4;
    for (int i = 0; i <= quarter; ++i) {
      const double v = sineTaylor(static_cast<double>(i) * (2.0 * kPi) / kTableSize);
      t[i] = v;
      t[(kTableSize / 2 - i) & kTableMask] = v;
      t[(kTableSize / 2 + i) & kTableMask] = -v;
      t[(kTableSize - i) & kTableMask] = -v;
    }
    return t;
  }();
  return table;
}

// Sine of an exact fraction index / kTableSize of a turn.
double sineIndex(int64_t index) { return sineTable()[static_cast<size_t>(index & kTableMask)]; }

// Multiplier per sample for a decay by 1/e every `seconds`.
double decayFactor(double seconds, int rate = kSynthRate) { return deterministicExp(-1.0 / (seconds * rate)); }

int samplesFor(double seconds, int rate = kSynthRate) { return static_cast<int>(seconds * rate); }

// Soft clipper (a rational tanh approximation), keeps drums punchy without hard edges.
double softClip(double x) {
  if (x > 3.0) return 1.0;
  if (x < -3.0) return -1.0;
  return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

// Scales to the given peak (fraction of full scale, before the mix level) and rounds to 16 bits.
std::vector<int16_t> toPcm(const std::vector<double>& v, double peak) {
  double maxAbs = 0.0;
  for (double x : v) maxAbs = x > maxAbs ? x : (-x > maxAbs ? -x : maxAbs);
  const double scale = maxAbs > 0.0 ? peak * kMixLevel * 32767.0 / maxAbs : 0.0;
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const double y = v[i] * scale;
    out[i] = static_cast<int16_t>(y >= 0.0 ? static_cast<int>(y + 0.5) : -static_cast<int>(-y + 0.5));
  }
  return out;
}

// Short linear fade at both ends so one-shot samples start and stop without clicks.
void fadeEdges(std::vector<double>& v, int in, int out) {
  const int n = static_cast<int>(v.size());
  for (int i = 0; i < in && i < n; ++i) v[i] *= static_cast<double>(i) / in;
  for (int i = 0; i < out && i < n; ++i) v[n - 1 - i] *= static_cast<double>(i) / out;
}

// Two-pole state-variable filter (Chamberlin). f = 2 sin(pi fc / rate).
struct StateVariableFilter {
  double low = 0.0, band = 0.0, high = 0.0;
  void run(double x, double f, double damping) {
    low += f * band;
    high = x - low - damping * band;
    band += f * high;
  }
};

double svfCoefficient(double hz, int rate = kSynthRate) { return 2.0 * sineTurns(hz / (2.0 * rate)); }

// One-pole high-pass.
struct HighPass {
  double previousIn = 0.0, out = 0.0;
  double run(double x, double a) {
    out = a * (out + x - previousIn);
    previousIn = x;
    return out;
  }
};

// Sum of sines with whole cycle counts over a loop of `length` samples (a power of two
// up to the table size): partial k of amplitude a contributes a sin(2 pi k i / length).
struct Partial {
  int cycles;
  double amplitude;
};

void addPartials(std::vector<double>& v, size_t offset, int length, const std::vector<Partial>& partials) {
  const int step = kTableSize / length;
  for (const Partial& p : partials) {
    for (int i = 0; i < length; ++i) v[offset + i] += p.amplitude * sineIndex(static_cast<int64_t>(p.cycles) * i * step);
  }
}

enum class Wave { Saw, Square };

// Band-limited wave partials with a soft low-pass: harmonic h at `cycles` x h.
void appendWave(std::vector<Partial>& out, Wave wave, int cycles, int harmonics, double cutoff, double gain) {
  for (int h = 1; h <= harmonics; ++h) {
    if (wave == Wave::Square && h % 2 == 0) continue;
    const double r = h / cutoff;
    out.push_back({cycles * h, gain / (h * (1.0 + r * r * r * r))});
  }
}

XmInstrument makeInstrument(const char* name, std::vector<int16_t> data, uint8_t volume, uint8_t panning) {
  XmInstrument ins;
  ins.name = name;
  ins.sample.data = std::move(data);
  ins.sample.volume = volume;
  ins.sample.panning = panning;
  ins.sample.relativeNote = kSynthRelativeNote;
  return ins;
}

void setLoop(XmInstrument& ins, size_t start, size_t length) {
  ins.sample.loopStart = static_cast<uint32_t>(start);
  ins.sample.loopLength = static_cast<uint32_t>(length);
}

XmEnvelope envelope(std::vector<XmEnvelopePoint> points, int sustain) { return {std::move(points), sustain}; }

// ---- drums ----

XmInstrument makeKick() {
  const int n = samplesFor(0.42);
  std::vector<double> v(n);
  double phase = 0.0, sweep = 1.0, amp = 1.0;
  const double sweepDecay = decayFactor(0.035), ampDecay = decayFactor(0.16);
  NoiseSource noise(0x4B1C);
  double click = 0.5;
  const double clickDecay = decayFactor(0.002);
  for (int i = 0; i < n; ++i) {
    const double hz = 44.0 + 120.0 * sweep;
    phase += hz / kSynthRate;
    if (phase >= 1.0) phase -= 1.0;
    v[i] = softClip(2.2 * amp * sineTurns(phase)) + click * noise.next();
    sweep *= sweepDecay;
    amp *= ampDecay;
    click *= clickDecay;
  }
  fadeEdges(v, 8, 400);
  return makeInstrument("kick", toPcm(v, 0.95), 64, 128);
}

XmInstrument makeSnare() {
  const int n = samplesFor(0.32);
  std::vector<double> v(n);
  NoiseSource noise(0x5A4E);
  StateVariableFilter bp;
  double phase = 0.0, tone = 0.55, hiss = 1.0, sweep = 1.0;
  const double toneDecay = decayFactor(0.045), hissDecay = decayFactor(0.085), sweepDecay = decayFactor(0.02);
  const double f = svfCoefficient(4200.0);
  for (int i = 0; i < n; ++i) {
    phase += (165.0 + 60.0 * sweep) / kSynthRate;
    if (phase >= 1.0) phase -= 1.0;
    bp.run(noise.next(), f, 0.9);
    v[i] = softClip(1.4 * (tone * sineTurns(phase) + hiss * (0.6 * bp.band + 0.4 * bp.high)));
    tone *= toneDecay;
    hiss *= hissDecay;
    sweep *= sweepDecay;
  }
  fadeEdges(v, 4, 300);
  return makeInstrument("snare", toPcm(v, 0.9), 64, 128);
}

// Metallic noise: six detuned square waves plus white noise, high-passed.
std::vector<double> metalNoise(int n, uint32_t seed, double decaySeconds, double hpCoefficient) {
  static constexpr double kRatios[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  std::vector<double> v(n);
  NoiseSource noise(seed);
  HighPass hp1, hp2;
  double phases[6] = {};
  double amp = 1.0;
  const double decay = decayFactor(decaySeconds);
  for (int i = 0; i < n; ++i) {
    double metal = 0.0;
    for (int k = 0; k < 6; ++k) {
      phases[k] += kRatios[k] * 2.0 / kSynthRate;
      if (phases[k] >= 1.0) phases[k] -= 1.0;
      metal += phases[k] < 0.5 ? 1.0 : -1.0;
    }
    const double x = 0.08 * metal + 0.7 * noise.next();
    v[i] = amp * hp2.run(hp1.run(x, hpCoefficient), hpCoefficient);
    amp *= decay;
  }
  return v;
}

XmInstrument makeClosedHat() {
  std::vector<double> v = metalNoise(samplesFor(0.09), 0x4A7, 0.018, 0.55);
  fadeEdges(v, 4, 200);
  return makeInstrument("closed hat", toPcm(v, 0.7), 64, 104);
}

XmInstrument makeOpenHat() {
  std::vector<double> v = metalNoise(samplesFor(0.5), 0x0BE7, 0.13, 0.6);
  fadeEdges(v, 4, 800);
  return makeInstrument("open hat", toPcm(v, 0.7), 64, 150);
}

XmInstrument makeCrash() {
  std::vector<double> v = metalNoise(samplesFor(1.8), 0xC4A5, 0.55, 0.7);
  fadeEdges(v, 16, 3000);
  return makeInstrument("crash", toPcm(v, 0.8), 64, 160);
}

XmInstrument makeClap() {
  const int n = samplesFor(0.3);
  std::vector<double> v(n);
  NoiseSource noise(0xC1A9);
  StateVariableFilter bp;
  const double f = svfCoefficient(1300.0);
  const double decay = decayFactor(0.07), burstDecay = decayFactor(0.004);
  const int burst = samplesFor(0.011);
  double amp = 1.0, burstAmp = 1.0;
  for (int i = 0; i < n; ++i) {
    if (i < 3 * burst && i % burst == 0) burstAmp = 1.0;
    const double level = i < 3 * burst ? burstAmp : amp;
    bp.run(noise.next(), f, 0.5);
    v[i] = level * bp.band;
    burstAmp *= burstDecay;
    if (i >= 3 * burst) amp *= decay;
  }
  fadeEdges(v, 4, 400);
  return makeInstrument("clap", toPcm(v, 0.85), 64, 140);
}

// Deep impact: a falling sine with low rumble, for section starts.
XmInstrument makeBoom() {
  constexpr int kRate = kSynthRate / 4;  // nothing above 2 kHz: a quarter of the rate will do
  const int n = samplesFor(2.2, kRate);
  std::vector<double> v(n);
  NoiseSource noise(0xB0B0);
  StateVariableFilter lp;
  const double f = svfCoefficient(180.0, kRate);
  double phase = 0.0, sweep = 1.0, amp = 1.0;
  const double sweepDecay = decayFactor(0.25, kRate), ampDecay = decayFactor(0.6, kRate);
  for (int i = 0; i < n; ++i) {
    phase += (32.0 + 50.0 * sweep) / kRate;
    if (phase >= 1.0) phase -= 1.0;
    lp.run(noise.next(), f, 0.7);
    v[i] = softClip(1.8 * amp * (sineTurns(phase) + 0.8 * lp.low));
    sweep *= sweepDecay;
    amp *= ampDecay;
  }
  fadeEdges(v, 4, 1000);
  XmInstrument ins = makeInstrument("boom", toPcm(v, 0.9), 64, 128);
  ins.sample.relativeNote = kSynthRelativeNote - 24;
  return ins;
}

// Rising filtered noise over 3 seconds, for build-ups.
XmInstrument makeRiser() {
  constexpr int kRate = kSynthRate / 2;  // the band stays below 4.5 kHz
  const int n = samplesFor(3.0, kRate);
  std::vector<double> v(n);
  NoiseSource noise(0x1715);
  StateVariableFilter bp;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double hz = 250.0 * deterministicExp(2.9 * t);
    bp.run(noise.next(), svfCoefficient(hz, kRate), 0.35);
    v[i] = t * t * bp.band;
  }
  fadeEdges(v, 32, 300);
  XmInstrument ins = makeInstrument("riser", toPcm(v, 0.7), 64, 128);
  ins.sample.relativeNote = kSynthRelativeNote - 12;
  return ins;
}

// ---- pitched ----

// A bass whose low-pass closes over the first cycles; the last cycle loops.
XmInstrument makeBass() {
  constexpr int kAttackCycles = 48;
  std::vector<double> v(static_cast<size_t>(kCyclePeriod) * (kAttackCycles + 1));
  for (int c = 0; c <= kAttackCycles; ++c) {
    const double cutoff = 3.5 + 22.0 * deterministicExp(-c / 9.0);
    std::vector<Partial> partials;
    appendWave(partials, Wave::Saw, 1, 40, cutoff, 1.0);
    partials.push_back({1, 0.6});  // sub reinforcement
    addPartials(v, static_cast<size_t>(c) * kCyclePeriod, kCyclePeriod, partials);
  }
  XmInstrument ins = makeInstrument("bass", toPcm(v, 0.8), 64, 128);
  setLoop(ins, static_cast<size_t>(kAttackCycles) * kCyclePeriod, kCyclePeriod);
  ins.volumeEnvelope = envelope({{0, 64}, {10, 52}, {40, 46}}, 2);
  ins.fadeout = 0x900;
  return ins;
}

// Two saws a quarter-semitone apart beating slowly, over a 16384-sample loop.
XmInstrument makeReese() {
  constexpr int kLength = 16384;
  std::vector<double> v(kLength);
  std::vector<Partial> partials;
  appendWave(partials, Wave::Saw, 127, 24, 7.0, 1.0);
  appendWave(partials, Wave::Saw, 129, 24, 7.0, 1.0);
  partials.push_back({64, 0.5});  // one octave below the saws' centre
  addPartials(v, 0, kLength, partials);
  XmInstrument ins = makeInstrument("reese", toPcm(v, 0.8), 64, 128);
  setLoop(ins, 0, kLength);
  ins.volumeEnvelope = envelope({{0, 64}, {20, 56}}, 1);
  ins.fadeout = 0x700;
  return ins;
}

XmInstrument makeLead() {
  constexpr int kLength = 8192;  // 64 cycles of 128 samples
  std::vector<double> v(kLength);
  std::vector<Partial> partials;
  appendWave(partials, Wave::Saw, 64, 18, 10.0, 1.0);
  appendWave(partials, Wave::Saw, 63, 18, 10.0, 0.45);
  appendWave(partials, Wave::Square, 65, 17, 8.0, 0.45);
  addPartials(v, 0, kLength, partials);
  XmInstrument ins = makeInstrument("lead", toPcm(v, 0.8), 64, 128);
  setLoop(ins, 0, kLength);
  ins.volumeEnvelope = envelope({{0, 64}, {6, 50}, {30, 42}}, 2);
  ins.fadeout = 0x500;
  ins.vibrato = {0, 40, 3, 12};  // a gentle sine vibrato fading in on held notes
  return ins;
}

XmInstrument makePad() {
  constexpr int kLength = 16384;  // 128 cycles of 128 samples
  std::vector<double> v(kLength);
  std::vector<Partial> partials;
  appendWave(partials, Wave::Saw, 127, 14, 4.0, 1.0);
  appendWave(partials, Wave::Saw, 128, 14, 4.0, 1.0);
  appendWave(partials, Wave::Saw, 129, 14, 4.0, 1.0);
  addPartials(v, 0, kLength, partials);
  XmInstrument ins = makeInstrument("pad", toPcm(v, 0.8), 64, 128);
  setLoop(ins, 0, kLength);
  ins.volumeEnvelope = envelope({{0, 12}, {20, 64}, {80, 54}}, 2);
  ins.panningEnvelope = envelope({{0, 32}, {40, 22}, {100, 42}, {160, 32}}, -1);
  ins.fadeout = 0x180;
  return ins;
}

// A plucked saw: bright attack cycles, then a dull looped cycle under a decaying envelope.
XmInstrument makePluck() {
  constexpr int kAttackCycles = 32;
  std::vector<double> v(static_cast<size_t>(kCyclePeriod) * (kAttackCycles + 1));
  for (int c = 0; c <= kAttackCycles; ++c) {
    const double cutoff = 2.5 + 26.0 * deterministicExp(-c / 5.0);
    std::vector<Partial> partials;
    appendWave(partials, Wave::Saw, 1, 30, cutoff, 1.0);
    addPartials(v, static_cast<size_t>(c) * kCyclePeriod, kCyclePeriod, partials);
  }
  XmInstrument ins = makeInstrument("pluck", toPcm(v, 0.8), 64, 128);
  setLoop(ins, static_cast<size_t>(kAttackCycles) * kCyclePeriod, kCyclePeriod);
  ins.volumeEnvelope = envelope({{0, 64}, {5, 34}, {20, 12}, {50, 0}}, -1);
  return ins;
}

// A minor-chord stab (root, minor third, fifth, octave) with a closing filter.
XmInstrument makeStab() {
  static constexpr double kRatios[4] = {1.0, 1.2, 1.5, 2.0};
  const int n = samplesFor(0.7);
  std::vector<double> v(n);
  const double base = static_cast<double>(kSynthRate) / kCyclePeriod;
  double phases[4] = {};
  double cutoffEnv = 1.0, amp = 1.0;
  const double cutoffDecay = decayFactor(0.08), ampDecay = decayFactor(0.22);
  for (int i = 0; i < n; ++i) {
    const double cutoff = 2.0 + 12.0 * cutoffEnv;
    double x = 0.0;
    for (int k = 0; k < 4; ++k) {
      phases[k] += kRatios[k] * base / kSynthRate;
      if (phases[k] >= 1.0) phases[k] -= 1.0;
      for (int h = 1; h <= 12; ++h) {
        const double r = h / cutoff;
        x += sineTurns(phases[k] * h) / (h * (1.0 + r * r * r * r));
      }
    }
    v[i] = amp * x;
    cutoffEnv *= cutoffDecay;
    amp *= ampDecay;
  }
  fadeEdges(v, 8, 2000);
  return makeInstrument("stab", toPcm(v, 0.8), 64, 128);
}

// Inharmonic struck bar: four partials with their own decays.
XmInstrument makeBell() {
  static constexpr double kRatios[4] = {1.0, 2.756, 5.404, 8.933};
  static constexpr double kLevels[4] = {1.0, 0.55, 0.3, 0.15};
  static constexpr double kDecays[4] = {1.1, 0.6, 0.3, 0.15};
  constexpr int kRate = kSynthRate / 2;  // partials up to 2.4 kHz at the base pitch
  const int n = samplesFor(2.4, kRate);
  std::vector<double> v(n);
  const double base = static_cast<double>(kSynthRate) / kCyclePeriod;
  for (int k = 0; k < 4; ++k) {
    double phase = 0.0, amp = kLevels[k];
    const double decay = decayFactor(kDecays[k], kRate);
    for (int i = 0; i < n; ++i) {
      phase += kRatios[k] * base / kRate;
      if (phase >= 1.0) phase -= 1.0;
      v[i] += amp * sineTurns(phase);
      amp *= decay;
    }
  }
  fadeEdges(v, 4, 1500);
  XmInstrument ins = makeInstrument("bell", toPcm(v, 0.8), 64, 128);
  ins.sample.relativeNote = kSynthRelativeNote - 12;
  return ins;
}

}  // namespace

double deterministicExp(double x) {
  int halvings = 0;
  while (x > 0.0009765625 || x < -0.0009765625) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < 12; ++k) {
    term = term * x / k;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

double sineTurns(double turns) {
  const double position = (turns - static_cast<double>(static_cast<int64_t>(turns))) * kTableSize;
  const double whole = static_cast<double>(static_cast<int64_t>(position));
  const int64_t index = static_cast<int64_t>(whole);
  const double frac = position - whole;
  const double a = sineIndex(index), b = sineIndex(index + 1);
  return a + (b - a) * frac;
}

std::vector<XmInstrument> buildInstruments() {
  std::vector<XmInstrument> list;
  list.push_back(makeKick());
  list.push_back(makeSnare());
  list.push_back(makeClosedHat());
  list.push_back(makeOpenHat());
  list.push_back(makeClap());
  list.push_back(makeCrash());
  list.push_back(makeBass());
  list.push_back(makeReese());
  list.push_back(makeLead());
  list.push_back(makePad());
  list.push_back(makePluck());
  list.push_back(makeStab());
  list.push_back(makeBell());
  list.push_back(makeBoom());
  list.push_back(makeRiser());
  return list;
}

}  // namespace vrk::music
