// XM writer: header, packed patterns, one-sample instruments with delta-encoded
// 16-bit data. Field order and sizes follow the FastTracker 2 file layout.
#include "tools/vrkmusic/xm_writer.h"

#include <algorithm>

#include "core/errors.h"

namespace vrk::music {
namespace {

// The 276 bytes are the 4-byte size field, the eight 16-bit fields after it (16 bytes) and the
// 256-byte order table.
constexpr uint32_t kHeaderSize = 276;           // from the header-size field to the order table's end
constexpr uint32_t kPatternHeaderSize = 9;
// The fields written in writeInstrument cover 241 bytes (4 + 22 + 1 + 2 + 4 + 96 + two 48-byte
// envelopes + 2 + 6 + 2 + 4 + 2), so 22 zero bytes pad each header out to 263.
constexpr uint32_t kInstrumentHeaderSize = 263;  // FT2 size, reserved bytes zero-filled
// Four 32-bit lengths, six single bytes and a 22-byte name: 12 + 6 + 22 = 40.
constexpr uint32_t kSampleHeaderSize = 40;
constexpr uint16_t kFlagLinearFrequencies = 1;
constexpr uint8_t kSample16Bit = 0x10;
constexpr uint8_t kSampleLoopForward = 0x01;
constexpr uint8_t kEnvelopeOn = 1;
constexpr uint8_t kEnvelopeSustain = 2;
constexpr uint8_t kPackedFlag = 0x80;

// Accumulates the file in memory; every multi-byte value goes out least significant byte first, as
// the format stores it.
class ByteWriter {
 public:
  void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  // Low half first, so 0x12345678 becomes 78 56 34 12.
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // Fixed-size text field, padded with zeros (names longer than the field are cut).
  void text(const std::string& s, size_t size) {
    // A 30-character name in a 22-byte field keeps its first 22 characters; a 5-character one gets
    // 17 zero bytes after it.
    for (size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  size_t size() const { return bytes_.size(); }
  // Moves the bytes out, so each writer is taken once, after everything has been appended.
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Every range rule of the writer goes through here, so a failed check stops serialisation through
// fatalErrorf with the given reason.
void check(bool ok, const char* what) {
  if (!ok) fatalErrorf("XM writer: %s\n", what);
}

// Packs one cell: an empty cell is one byte, a full one five; otherwise a mask byte
// followed by the present fields.
void packCell(ByteWriter& out, const XmCell& c) {
  // The high bit marks a mask byte; the low five bits say which fields follow, so an empty cell is
  // just 0x80.
  uint8_t mask = kPackedFlag;
  if (c.note) mask |= 1;
  if (c.instrument) mask |= 2;
  if (c.volume) mask |= 4;
  if (c.effect) mask |= 8;
  if (c.param) mask |= 16;
  // All five fields present gives 0x9F, and then the bare five bytes are shorter than mask plus
  // five. A reader can tell them apart because the first byte is then a note of at most 97, whose
  // high bit is clear.
  if (mask == 0x9F) {
    out.u8(c.note);
    out.u8(c.instrument);
    out.u8(c.volume);
    out.u8(c.effect);
    out.u8(c.param);
    return;
  }
  out.u8(mask);
  if (c.note) out.u8(c.note);
  if (c.instrument) out.u8(c.instrument);
  if (c.volume) out.u8(c.volume);
  if (c.effect) out.u8(c.effect);
  if (c.param) out.u8(c.param);
}

// Cells are packed into a scratch writer first, because the header before them needs the packed
// length.
void writePattern(ByteWriter& out, const XmPattern& p, int channels) {
  check(p.rows >= 1 && p.rows <= kXmMaxRows, "pattern row count out of range");
  // Cells are row-major, rows x channels; 64 rows on 8 channels needs exactly 512 cells.
  check(p.cells.size() == static_cast<size_t>(p.rows) * channels, "pattern cell count mismatch");
  ByteWriter data;
  for (const XmCell& c : p.cells) {
    check(c.note <= kXmKeyOff, "note out of range");
    packCell(data, c);
  }
  // The packed length is stored in a 16-bit field; 512 empty cells pack to 512 bytes.
  check(data.size() <= 0xFFFF, "packed pattern too large");
  out.u32(kPatternHeaderSize);
  out.u8(0);  // packing type
  out.u16(static_cast<uint32_t>(p.rows));
  out.u16(static_cast<uint32_t>(data.size()));
  out.append(data.take());
}

void writeEnvelopePoints(ByteWriter& out, const XmEnvelope& e) {
  check(e.points.size() <= kXmMaxEnvelopePoints, "too many envelope points");
  // All 12 slots are always written, unused ones as zero pairs, so each envelope takes 48 bytes
  // whatever its point count.
  for (int i = 0; i < kXmMaxEnvelopePoints; ++i) {
    XmEnvelopePoint p = i < static_cast<int>(e.points.size()) ? e.points[i] : XmEnvelopePoint{0, 0};
    check(p.value <= 64, "envelope value above 64");
    out.u16(p.tick);
    out.u16(p.value);
  }
}

uint8_t envelopeType(const XmEnvelope& e) {
  if (e.points.empty()) return 0;
  // No points means the envelope is off; a sustain point of -1 leaves the sustain bit clear.
  return kEnvelopeOn | (e.sustainPoint >= 0 ? kEnvelopeSustain : 0);
}

void writeInstrument(ByteWriter& out, const XmInstrument& ins) {
  const XmSample& s = ins.sample;
  check(s.volume <= 64, "sample volume above 64");
  // The sum is done in 64 bits so that two large 32-bit values cannot wrap around and pass the
  // check.
  check(static_cast<uint64_t>(s.loopStart) + s.loopLength <= s.data.size(), "sample loop outside data");
  // This limit keeps the byte length, twice the sample count, within the 32-bit field written
  // below.
  check(s.data.size() <= 0x3FFFFFFF, "sample too long");
  check(ins.fadeout <= 0xFFF, "fadeout out of range");

  const size_t start = out.size();
  out.u32(kInstrumentHeaderSize);
  out.text(ins.name, 22);
  out.u8(0);   // instrument type
  out.u16(1);  // one sample
  out.u32(kSampleHeaderSize);
  out.zeros(96);  // every note plays sample 0
  writeEnvelopePoints(out, ins.volumeEnvelope);
  writeEnvelopePoints(out, ins.panningEnvelope);
  out.u8(static_cast<uint32_t>(ins.volumeEnvelope.points.size()));
  out.u8(static_cast<uint32_t>(ins.panningEnvelope.points.size()));
  // A sustain point of -1 is stored as 0; the sustain bit from envelopeType is what says whether
  // it counts.
  out.u8(static_cast<uint32_t>(std::max(ins.volumeEnvelope.sustainPoint, 0)));
  out.u8(0);  // volume loop start
  out.u8(0);  // volume loop end
  out.u8(static_cast<uint32_t>(std::max(ins.panningEnvelope.sustainPoint, 0)));
  out.u8(0);  // panning loop start
  out.u8(0);  // panning loop end
  out.u8(envelopeType(ins.volumeEnvelope));
  out.u8(envelopeType(ins.panningEnvelope));
  check(ins.vibrato.type <= 3 && ins.vibrato.depth <= 15 && ins.vibrato.rate <= 63, "vibrato out of range");
  out.u8(ins.vibrato.type);
  out.u8(ins.vibrato.sweep);
  out.u8(ins.vibrato.depth);
  out.u8(ins.vibrato.rate);
  out.u16(ins.fadeout);
  // Pads from the last field written up to the fixed 263-byte header, measured from where this
  // instrument began.
  out.zeros(kInstrumentHeaderSize - (out.size() - start));

  out.u32(static_cast<uint32_t>(s.data.size() * 2));  // lengths are in bytes
  out.u32(s.loopStart * 2);
  out.u32(s.loopLength * 2);
  out.u8(s.volume);
  // The signed finetune and relative note are stored as their two's-complement bytes, so -1
  // becomes 0xFF.
  out.u8(static_cast<uint8_t>(s.finetune));
  // The data is always 16-bit; a forward loop is flagged only when the loop length is non-zero.
  out.u8(kSample16Bit | (s.loopLength ? kSampleLoopForward : 0));
  out.u8(s.panning);
  out.u8(static_cast<uint8_t>(s.relativeNote));
  out.u8(0);  // reserved
  out.text(ins.name, 22);

  // Each value is stored as the difference to the previous one, wrapping at 16 bits.
  uint16_t previous = 0;
  // For samples 100 then 90 the stored words are 100 and 0xFFF6 (-10); the unsigned subtraction
  // wraps instead of overflowing.
  for (int16_t v : s.data) {
    const uint16_t current = static_cast<uint16_t>(v);
    out.u16(static_cast<uint16_t>(current - previous));
    previous = current;
  }
}

}  // namespace

std::vector<uint8_t> writeXm(const XmModule& m) {
  // Between 2 and 32 channels, and only even counts pass.
  check(m.channels >= 2 && m.channels <= kXmMaxChannels && m.channels % 2 == 0, "channel count");
  check(!m.orders.empty() && m.orders.size() <= 256, "song length");
  check(m.restartPosition >= 0 && m.restartPosition < static_cast<int>(m.orders.size()), "restart position");
  check(!m.patterns.empty() && m.patterns.size() <= 256, "pattern count");
  check(m.instruments.size() <= 128, "instrument count");
  // Speed must be 1..31 and BPM 32..255.
  check(m.speed >= 1 && m.speed < 0x20 && m.bpm >= 0x20 && m.bpm <= 0xFF, "default speed or BPM");
  for (uint8_t o : m.orders) check(o < m.patterns.size(), "order names a missing pattern");

  ByteWriter out;
  out.text("Extended Module: ", 17);
  out.text(m.name, 20);
  out.u8(0x1A);
  out.text("vrkmusic", 20);
  out.u16(0x0104);
  out.u32(kHeaderSize);
  out.u16(static_cast<uint32_t>(m.orders.size()));
  out.u16(static_cast<uint32_t>(m.restartPosition));
  out.u16(static_cast<uint32_t>(m.channels));
  out.u16(static_cast<uint32_t>(m.patterns.size()));
  out.u16(static_cast<uint32_t>(m.instruments.size()));
  out.u16(kFlagLinearFrequencies);
  out.u16(static_cast<uint32_t>(m.speed));
  out.u16(static_cast<uint32_t>(m.bpm));
  // The order table is always 256 bytes; positions past the song length are zero.
  for (size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);

  // Patterns come before instruments, in list order, so pattern and instrument numbers are their
  // vector positions.
  for (const XmPattern& p : m.patterns) writePattern(out, p, m.channels);
  for (const XmInstrument& ins : m.instruments) writeInstrument(out, ins);
  return out.take();
}

}  // namespace vrk::music
