// Generated music: the XM writer read back by libopenmpt and by a small unpacker here,
// and the four modules checked against the show's music timeline by playing them
// tick by tick at 70 ticks per second.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "little_endian.h"
#include "test_util.h"
#include "tools/vrkmusic/music.h"
#include "tools/vrkmusic/xm_writer.h"

namespace vrk::music {
namespace {

// ---- reading back ----

using test::readLe16;
using test::readLe32;

struct ParsedXm {
  int songLength, restart, channels, speed, bpm;
  std::vector<int> orders;
  std::vector<XmPattern> patterns;
  size_t instrumentsOffset;
};

// Unpacks the header and patterns independently of the writer.
ParsedXm parseXm(const std::vector<uint8_t>& b) {
  ParsedXm x{};
  x.songLength = static_cast<int>(readLe16(b, 64));
  x.restart = static_cast<int>(readLe16(b, 66));
  x.channels = static_cast<int>(readLe16(b, 68));
  const int patterns = static_cast<int>(readLe16(b, 70));
  x.speed = static_cast<int>(readLe16(b, 76));
  x.bpm = static_cast<int>(readLe16(b, 78));
  for (int i = 0; i < x.songLength; ++i) x.orders.push_back(b.at(80 + i));
  size_t at = 60 + readLe32(b, 60);
  for (int p = 0; p < patterns; ++p) {
    XmPattern pat;
    pat.rows = static_cast<int>(readLe16(b, at + 5));
    const size_t size = readLe16(b, at + 7);
    at += readLe32(b, at);
    const size_t end = at + size;
    while (at < end) {
      XmCell c;
      const uint8_t first = b.at(at++);
      const uint8_t mask = (first & 0x80) ? first : 0x1F;
      if (!(first & 0x80)) c.note = first;
      if ((first & 0x80) && (mask & 1)) c.note = b.at(at++);
      if (mask & 2) c.instrument = b.at(at++);
      if (mask & 4) c.volume = b.at(at++);
      if (mask & 8) c.effect = b.at(at++);
      if (mask & 16) c.param = b.at(at++);
      pat.cells.push_back(c);
    }
    EXPECT_EQ(pat.cells.size(), static_cast<size_t>(pat.rows * x.channels)) << "pattern " << p;
    x.patterns.push_back(std::move(pat));
  }
  x.instrumentsOffset = at;
  return x;
}

using ModulePtr = std::unique_ptr<openmpt_module, decltype(&openmpt_module_destroy)>;

ModulePtr loadModule(const std::vector<uint8_t>& bytes) {
  return ModulePtr(openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr),
                   &openmpt_module_destroy);
}

// ---- the writer ----

XmModule smallModule() {
  XmModule m;
  m.name = "test";
  m.channels = 2;
  m.speed = 3;
  m.bpm = 125;
  m.restartPosition = 1;
  m.orders = {0, 1, 1};
  for (int rows : {4, 6}) {
    XmPattern p;
    p.rows = rows;
    p.cells.assign(static_cast<size_t>(rows) * 2, XmCell{});
    m.patterns.push_back(p);
  }
  m.patterns[0].cells[0] = {49, 1, 0x40, 0x0F, 0x03};  // every field: stored unpacked
  m.patterns[0].cells[3] = {0, 0, 0, 0x0F, 0x7D};      // effect only
  m.patterns[1].cells[5] = {kXmKeyOff, 0, 0, 0, 0};
  XmInstrument ins;
  ins.name = "ramp";
  ins.sample.data = {0, 100, -100, 32767, -32768, 5};
  ins.sample.loopStart = 2;
  ins.sample.loopLength = 4;
  ins.volumeEnvelope = {{{0, 64}, {10, 32}}, 1};
  ins.fadeout = 0x123;
  ins.vibrato = {1, 40, 3, 12};
  m.instruments.push_back(ins);
  return m;
}

TEST(MusicXmWriter, HeaderPatternsAndSampleRoundTrip) {
  const XmModule m = smallModule();
  const std::vector<uint8_t> bytes = writeXm(m);
  ASSERT_GE(bytes.size(), 336u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
  EXPECT_EQ(bytes[37], 0x1A);
  EXPECT_EQ(readLe16(bytes, 58), 0x0104u);
  EXPECT_EQ(readLe32(bytes, 60), 276u);

  const ParsedXm x = parseXm(bytes);
  EXPECT_EQ(x.songLength, 3);
  EXPECT_EQ(x.restart, 1);
  EXPECT_EQ(x.speed, 3);
  EXPECT_EQ(x.bpm, 125);
  EXPECT_EQ(x.orders, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(x.patterns.size(), 2u);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(x.patterns[p].cells, m.patterns[p].cells) << "pattern " << p;

  // Instrument header (263 bytes) and sample header (40), then the delta-coded data.
  const size_t ins = x.instrumentsOffset;
  EXPECT_EQ(readLe32(bytes, ins), 263u);
  EXPECT_EQ(readLe16(bytes, ins + 27), 1u);  // one sample
  EXPECT_EQ(readLe16(bytes, ins + 129), 0u);  // volume envelope: (0, 64), (10, 32)
  EXPECT_EQ(readLe16(bytes, ins + 131), 64u);
  EXPECT_EQ(readLe16(bytes, ins + 133), 10u);
  EXPECT_EQ(readLe16(bytes, ins + 135), 32u);
  EXPECT_EQ(bytes[ins + 225], 2);  // volume points
  EXPECT_EQ(bytes[ins + 227], 1);  // sustain point
  EXPECT_EQ(bytes[ins + 233], 3);  // volume envelope on, with sustain
  EXPECT_EQ(bytes[ins + 234], 0);  // panning envelope off
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ins + 235, bytes.begin() + ins + 239), (std::vector<uint8_t>{1, 40, 3, 12}));
  EXPECT_EQ(readLe16(bytes, ins + 239), 0x123u);  // fadeout
  const size_t sample = ins + 263;
  EXPECT_EQ(readLe32(bytes, sample), 12u);     // length in bytes
  EXPECT_EQ(readLe32(bytes, sample + 4), 4u);  // loop start in bytes
  EXPECT_EQ(readLe32(bytes, sample + 8), 8u);  // loop length in bytes
  EXPECT_EQ(bytes[sample + 14], 0x11);     // 16-bit, forward loop
  ASSERT_EQ(bytes.size(), sample + 40 + 12);
  int16_t value = 0;
  for (size_t i = 0; i < m.instruments[0].sample.data.size(); ++i) {
    value = static_cast<int16_t>(value + static_cast<int16_t>(readLe16(bytes, sample + 40 + 2 * i)));
    EXPECT_EQ(value, m.instruments[0].sample.data[i]) << "sample " << i;
  }

  ModulePtr mod = loadModule(bytes);
  ASSERT_TRUE(mod);
  EXPECT_EQ(openmpt_module_get_num_channels(mod.get()), 2);
  EXPECT_EQ(openmpt_module_get_num_orders(mod.get()), 3);
  EXPECT_EQ(openmpt_module_get_num_patterns(mod.get()), 2);
  EXPECT_EQ(openmpt_module_get_num_instruments(mod.get()), 1);
  EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod.get(), 1), 6);
}

// The player wraps from the last position to the restart position.
TEST(MusicXmWriter, RestartPositionIsPlayed) {
  ModulePtr mod = loadModule(writeXm(smallModule()));
  ASSERT_TRUE(mod);
  openmpt_module_set_repeat_count(mod.get(), -1);
  std::vector<int> orders;
  std::vector<float> buffer(2 * 256);
  for (int i = 0; i < 400 && orders.size() < 5; ++i) {
    openmpt_module_read_interleaved_float_stereo(mod.get(), 48000, 256, buffer.data());
    const int order = openmpt_module_get_current_order(mod.get());
    if (orders.empty() || orders.back() != order) orders.push_back(order);
  }
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 1, 2}));
}

TEST(MusicXmWriter, RejectsInconsistentModules) {
  struct Case {
    const char* name;
    void (*spoil)(XmModule&);
  };
  const Case cases[] = {
      {"restart past the end", [](XmModule& m) { m.restartPosition = 3; }},
      {"order names a missing pattern", [](XmModule& m) { m.orders[2] = 2; }},
      {"cells do not fill the rows", [](XmModule& m) { m.patterns[0].rows = 5; }},
      {"odd channel count", [](XmModule& m) { m.channels = 3; }},
      {"loop outside the sample", [](XmModule& m) { m.instruments[0].sample.loopLength = 5; }},
      {"speed in the BPM range", [](XmModule& m) { m.speed = 0x20; }},
      {"envelope above 64", [](XmModule& m) { m.instruments[0].volumeEnvelope.points[0].value = 65; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmModule m = smallModule();
    c.spoil(m);
    EXPECT_THROW(writeXm(m), FatalError);
  }
}

// ---- the four modules ----

struct Tempo {
  int row, speed, bpm;
};
struct PositionLayout {
  int rows;
  std::vector<Tempo> tempi;  // row 0 first, then the changes inside the pattern
};
struct ModuleLayout {
  int index;
  int restart;
  std::vector<PositionLayout> positions;
};

std::vector<PositionLayout> repeat(int count, PositionLayout p) { return std::vector<PositionLayout>(count, p); }
void add(std::vector<PositionLayout>& to, const std::vector<PositionLayout>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The timeline the show's parts are written against.
std::vector<ModuleLayout> timeline() {
  const PositionLayout at6of64 = {64, {{0, 6, 125}}};
  std::vector<ModuleLayout> t(4);
  t[0] = {1, 0, {{160, {{0, 17, 125}}}}};
  add(t[0].positions, repeat(11, at6of64));

  t[1] = {2, 0, {{64, {{0, 12, 125}, {9, 5, 125}}}}};
  add(t[1].positions, repeat(9, {64, {{0, 5, 125}}}));
  add(t[1].positions, repeat(1, {32, {{0, 5, 125}}}));
  add(t[1].positions, repeat(3, {24, {{0, 5, 125}}}));
  add(t[1].positions, repeat(4, {56, {{0, 5, 125}}}));
  add(t[1].positions, repeat(16, {32, {{0, 5, 125}}}));
  add(t[1].positions, repeat(1, {64, {{0, 5, 125}}}));
  add(t[1].positions, repeat(1, {32, {{0, 5, 125}}}));

  t[2] = {3, 0, repeat(6, {48, {{0, 6, 125}}})};
  add(t[2].positions, repeat(1, {32, {{0, 6, 125}}}));

  t[3] = {4, 8, {{72, {{0, 6, 125}, {42, 31, 62}, {46, 12, 125}}}, {62, {{0, 6, 125}}}}};
  for (int rows : {32, 32, 32, 48, 32, 104}) t[3].positions.push_back({rows, {{0, 6, 125}}});
  add(t[3].positions, repeat(6, at6of64));
  return t;
}

bool isSpeed(const XmCell& c) { return c.effect == 0x0F && c.param >= 1 && c.param < 0x20; }
bool isBpm(const XmCell& c) { return c.effect == 0x0F && c.param >= 0x20; }

TEST(MusicModules, PatternsFollowTheTimelineRules) {
  for (const ModuleLayout& layout : timeline()) {
    SCOPED_TRACE("module " + std::to_string(layout.index));
    const std::vector<uint8_t> bytes = composeModule(layout.index);
    const ParsedXm x = parseXm(bytes);
    ASSERT_EQ(x.songLength, static_cast<int>(layout.positions.size()));
    EXPECT_EQ(x.restart, layout.restart);
    EXPECT_EQ(x.speed, layout.positions[0].tempi[0].speed);
    EXPECT_EQ(x.bpm, layout.positions[0].tempi[0].bpm);
    for (size_t pos = 0; pos < layout.positions.size(); ++pos) {
      SCOPED_TRACE("position " + std::to_string(pos));
      const PositionLayout& want = layout.positions[pos];
      const XmPattern& p = x.patterns.at(static_cast<size_t>(x.orders[pos]));
      ASSERT_EQ(p.rows, want.rows);
      std::map<int, Tempo> tempi;  // row -> speed and BPM found there
      for (int row = 0; row < p.rows; ++row) {
        int speedChannel = -1, bpmChannel = -1;
        for (int ch = 0; ch < x.channels; ++ch) {
          const XmCell& c = p.cells[static_cast<size_t>(row * x.channels + ch)];
          // Nothing may skip, repeat or reorder rows or positions.
          EXPECT_NE(c.effect, 0x0B) << "row " << row;
          EXPECT_NE(c.effect, 0x0D) << "row " << row;
          if (c.effect == 0x0E) {
            EXPECT_NE(c.param >> 4, 0x6) << "row " << row;
            EXPECT_NE(c.param >> 4, 0xE) << "row " << row;
          }
          EXPECT_FALSE(c.effect == 0x0F && c.param == 0) << "row " << row;
          if (isSpeed(c)) {
            EXPECT_EQ(speedChannel, -1) << "row " << row;
            speedChannel = ch;
          }
          if (isBpm(c)) {
            EXPECT_EQ(bpmChannel, -1) << "row " << row;
            bpmChannel = ch;
          }
        }
        if (speedChannel >= 0 || bpmChannel >= 0) {
          EXPECT_TRUE(speedChannel >= 0 && bpmChannel >= 0 && speedChannel != bpmChannel) << "row " << row;
          tempi[row] = {row, p.cells[static_cast<size_t>(row * x.channels + speedChannel)].param,
                        p.cells[static_cast<size_t>(row * x.channels + bpmChannel)].param};
        }
      }
      ASSERT_EQ(tempi.size(), want.tempi.size());
      for (const Tempo& t : want.tempi) {
        ASSERT_TRUE(tempi.count(t.row)) << "row " << t.row;
        EXPECT_EQ(tempi[t.row].speed, t.speed) << "row " << t.row;
        EXPECT_EQ(tempi[t.row].bpm, t.bpm) << "row " << t.row;
      }
    }
  }
}

// One pass of a module through libopenmpt at 70 ticks per second.
struct Playback {
  std::map<std::pair<int, int>, double> firstTick;  // (position, row) -> first tick it is current
  std::vector<std::pair<int, int>> sequence;        // (position, row) in the order played
  int wrapTo = -1;                                   // position after the last one
  double endTick = 0.0;                              // tick of the wrap
  double peak = 0.0;                                 // largest sample magnitude (1 = full scale)
  double meanSquare = 0.0;
  int channels = 0, orders = 0, patterns = 0, speed = 0, bpm = 0;
};

Playback play(const std::vector<uint8_t>& bytes) {
  constexpr int kRate = 48000;
  constexpr int kTicksPerSecond = 70;
  Playback out;
  ModulePtr mod = loadModule(bytes);
  EXPECT_TRUE(mod);
  if (!mod) return out;
  openmpt_module_set_repeat_count(mod.get(), -1);
  out.channels = openmpt_module_get_num_channels(mod.get());
  out.orders = openmpt_module_get_num_orders(mod.get());
  out.patterns = openmpt_module_get_num_patterns(mod.get());
  out.speed = openmpt_module_get_current_speed(mod.get());
  out.bpm = openmpt_module_get_current_tempo(mod.get());
  std::vector<float> buffer(2 * (kRate / kTicksPerSecond + 2));
  double squares = 0.0;
  size_t frames = 0;
  int accumulator = 0;  // in 1/70 frames
  std::pair<int, int> last{0, 0};
  out.firstTick[last] = 0.0;
  out.sequence.push_back(last);
  for (int tick = 1; tick < 70 * 60 * 5; ++tick) {
    accumulator += kRate;
    const int count = accumulator / kTicksPerSecond;
    accumulator -= count * kTicksPerSecond;
    const size_t got = openmpt_module_read_interleaved_float_stereo(mod.get(), kRate, count, buffer.data());
    for (size_t i = 0; i < 2 * got; ++i) {
      out.peak = std::max(out.peak, static_cast<double>(std::fabs(buffer[i])));
      squares += static_cast<double>(buffer[i]) * buffer[i];
    }
    frames += got;
    const std::pair<int, int> now{openmpt_module_get_current_order(mod.get()), openmpt_module_get_current_row(mod.get())};
    if (now == last) continue;
    if (now.first < last.first) {
      out.wrapTo = now.first;
      out.endTick = tick;
      break;
    }
    out.firstTick.emplace(now, tick);
    out.sequence.push_back(now);
    last = now;
  }
  out.meanSquare = frames ? squares / (2.0 * frames) : 0.0;
  return out;
}

// Ticks from the start of the module to (position, row) by the layout's arithmetic;
// position = the song length gives the length of one pass.
double expectedTick(const ModuleLayout& layout, int position, int row) {
  double t = 0.0;
  const int last = std::min(position, static_cast<int>(layout.positions.size()) - 1);
  for (int pos = 0; pos <= last; ++pos) {
    const PositionLayout& p = layout.positions[static_cast<size_t>(pos)];
    Tempo tempo = p.tempi[0];
    const int end = pos == position ? row : p.rows;
    for (int r = 0; r < end; ++r) {
      for (const Tempo& change : p.tempi)
        if (change.row == r) tempo = change;
      t += 175.0 * tempo.speed / tempo.bpm;
    }
  }
  return t;
}

class MusicTimeline : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    playbacks_ = new std::vector<Playback>();
    for (int index = 1; index <= kModuleCount; ++index) playbacks_->push_back(play(composeModule(index)));
  }
  static void TearDownTestSuite() {
    delete playbacks_;
    playbacks_ = nullptr;
  }
  static const Playback& module(int index) { return (*playbacks_)[static_cast<size_t>(index - 1)]; }
  static double t(int index, int position, int row) {
    const auto& first = module(index).firstTick;
    const auto it = first.find({position, row});
    if (it == first.end()) {
      ADD_FAILURE() << "module " << index << " never played position " << position << " row " << row;
      return -1e9;
    }
    return it->second;
  }
  static std::vector<Playback>* playbacks_;
};
std::vector<Playback>* MusicTimeline::playbacks_ = nullptr;

// Every row is played once per pass, in order, at the tick the layout gives (the
// player reports a row on the first tick after it starts), and the song wraps to its
// restart position.
TEST_F(MusicTimeline, EveryRowPlaysInOrderAtItsTick) {
  for (const ModuleLayout& layout : timeline()) {
    SCOPED_TRACE("module " + std::to_string(layout.index));
    const Playback& p = module(layout.index);
    EXPECT_EQ(p.channels, 10);
    EXPECT_EQ(p.orders, static_cast<int>(layout.positions.size()));
    EXPECT_EQ(p.patterns, static_cast<int>(layout.positions.size()));
    EXPECT_EQ(p.speed, layout.positions[0].tempi[0].speed);
    EXPECT_EQ(p.bpm, layout.positions[0].tempi[0].bpm);
    EXPECT_EQ(p.wrapTo, layout.restart);
    std::vector<std::pair<int, int>> expected;
    for (size_t pos = 0; pos < layout.positions.size(); ++pos)
      for (int row = 0; row < layout.positions[pos].rows; ++row) expected.emplace_back(static_cast<int>(pos), row);
    const auto mismatch = std::mismatch(p.sequence.begin(), p.sequence.end(), expected.begin(), expected.end());
    ASSERT_TRUE(mismatch.first == p.sequence.end() && mismatch.second == expected.end())
        << "first difference after " << (mismatch.first - p.sequence.begin()) << " rows";
    for (const auto& [key, tick] : p.firstTick) {
      const double want = expectedTick(layout, key.first, key.second);
      EXPECT_NEAR(tick, want + 0.5, 1.0) << "position " << key.first << " row " << key.second;
    }
    const double length = expectedTick(layout, static_cast<int>(layout.positions.size()), 0);
    EXPECT_NEAR(p.endTick, length + 0.5, 1.0);
  }
}

// The rows and positions that the show's parts wait for.
TEST_F(MusicTimeline, WaitedForRowsExist) {
  struct Point {
    int module, position, row;
  };
  const Point points[] = {
      {1, 0, 10},  {1, 0, 13},  {1, 0, 22},  {1, 0, 101}, {1, 0, 120}, {1, 0, 141}, {1, 1, 32}, {1, 2, 0},
      {1, 2, 32},  {1, 3, 15},  {1, 3, 48},  {1, 4, 48},  {1, 5, 60},  {1, 6, 60},  {1, 7, 0},  {1, 9, 0},
      {1, 11, 0},  {2, 0, 9},   {2, 0, 42},  {2, 0, 44},  {2, 1, 0},   {2, 3, 0},   {2, 6, 0},  {2, 8, 0},
      {2, 9, 0},   {2, 10, 20}, {2, 11, 0},  {2, 14, 47}, {2, 17, 47}, {2, 18, 0},  {2, 20, 0}, {2, 21, 0},
      {2, 22, 0},  {2, 26, 0},  {2, 27, 8},  {2, 29, 8},  {2, 30, 7},  {2, 33, 7},  {2, 34, 0}, {2, 35, 0},
      {3, 6, 6},   {4, 0, 42},  {4, 0, 46},  {4, 0, 52},  {4, 0, 62},  {4, 1, 27},  {4, 2, 0},  {4, 5, 30},
      {4, 7, 65},  {4, 8, 0},   {4, 13, 63},
  };
  for (const Point& pt : points) EXPECT_GE(t(pt.module, pt.position, pt.row), 0.0) << pt.module << ":" << pt.position << ":" << pt.row;
}

TEST_F(MusicTimeline, PartsFitTheirMargins) {
  // Intro: the scroll starts in time, and the rings' white fade waits for the intro's 1705 ticks plus 520.
  EXPECT_LT(t(1, 0, 13), 655.0);
  EXPECT_GT(t(1, 0, 101), 1705.0 + 520.0);
  // Fan: the twirl lasts 816 ticks inside positions 7 and 8; the 2100-tick tail ends before position 11.
  EXPECT_GT(t(1, 9, 0) - t(1, 7, 0), 816.0);
  EXPECT_GT(t(1, 11, 0) - t(1, 7, 0), 2100.0);
  // Oeil: the closing fade (speed 3, at most 96 ticks) ends before row 20 of position 10.
  EXPECT_GT(t(2, 10, 20) - t(2, 10, 0), 96.0);
  // Sphere: the camera record advances every other tick from position 14; each picture
  // window (rows 32-46) must fall inside its picture's record range.
  const double sphereStart = t(2, 14, 0);
  const struct {
    int position, first, last;  // record range of the picture (none from 600 on)
  } windows[] = {{14, 1, 199}, {15, 201, 399}, {16, 401, 599}, {17, 600, 1000000}};
  for (const auto& w : windows) {
    SCOPED_TRACE("sphere position " + std::to_string(w.position));
    const double open = (t(2, w.position, 32) - sphereStart) / 2.0;
    const double close = (t(2, w.position, 47) - sphereStart) / 2.0;
    EXPECT_GE(open - 2.0, w.first);
    EXPECT_LE(close + 2.0, w.last);
  }
  // Final scene: the fade from row 6 of position 6 (speed 4, at most 128 ticks) ends before the module does.
  EXPECT_GT(module(3).endTick - t(3, 6, 6), 128.0);
  // Intro part 4: the cross-fade of 254 ticks fits in the slow rows 42-45.
  EXPECT_GT(t(4, 0, 46) - t(4, 0, 42), 254.0);
  // The white fade from position 1 row 27 (speed 10, 311 ticks at least) still runs at position 2.
  EXPECT_LT(t(4, 2, 0) - t(4, 1, 27), 311.0);
  // The nouvo scene's black fade from row 65 of position 7 ends around position 8.
  const double nouvoFade = t(4, 8, 0) - t(4, 7, 65);
  EXPECT_GE(nouvoFade, 320.0);
  EXPECT_LE(nouvoFade, 341.0);
}

// The show plays the modules at 400% amplification (four times the player's default
// gain): at the default gain the mix peaks near a quarter of full scale, so four times
// it clips at most on rare peaks, and it is loud enough to be heard.
TEST_F(MusicTimeline, LevelsLeaveHeadroomForFourfoldAmplification) {
  for (int index = 1; index <= kModuleCount; ++index) {
    SCOPED_TRACE("module " + std::to_string(index));
    const Playback& p = module(index);
    const double rmsDb = 10.0 * std::log10(p.meanSquare);
    EXPECT_LE(4.0 * p.peak, 1.15);
    EXPECT_GE(4.0 * p.peak, 0.5);
    EXPECT_GT(rmsDb + 12.0, -22.0);
    EXPECT_LT(rmsDb + 12.0, -10.0);
  }
}

TEST(MusicModules, GenerationIsDeterministicAndWritesTheFiles) {
  test::TempDir dir;
  writeModules(dir / "out");
  for (int index = 1; index <= kModuleCount; ++index) {
    SCOPED_TRACE("module " + std::to_string(index));
    const std::vector<uint8_t> first = composeModule(index);
    EXPECT_EQ(composeModule(index), first);
    const std::string onDisk = test::readFile(dir / "out" / moduleFileName(index));
    EXPECT_EQ(std::vector<uint8_t>(onDisk.begin(), onDisk.end()), first);
  }
  EXPECT_EQ(moduleFileName(4), "vemo-4.xm");
  EXPECT_THROW(composeModule(5), FatalError);
}

}  // namespace
}  // namespace vrk::music
