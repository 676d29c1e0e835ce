// The generated data set: every file the show opens exists at its size and variant, the
// tunnel and sphere paths stay inside their surfaces, the font has its layout, and two runs
// give the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "core/errors.h"
#include "data_fixture.h"
#include "effects/raycast.h"
#include "image/vpk.h"
#include "little_endian.h"
#include "runtime/debug_overlay.h"
#include "tools/vrkdata/common.h"
#include "tools/vrkdata/font.h"
#include "tools/vrkdata/pcx.h"

namespace vrk {
namespace {

using test::readGenerated;
using test::ScopedCurrentDir;

// The reader a part opens a file with.
enum class Kind {
  Vpk15,        // vrk_loadPackedRaw_15bpp, width x height pixels
  Vpk8,         // vrk_loadPackedRaw_8bpp, width x height indices
  ColourTable,  // loadColorTable, width bytes (65536 words)
  RawTexture,   // loadRawTexture, width bytes
  Font,         // the debug font reader, width bytes
  CameraPath,   // loadCameraPath, at least width records
  LightPath,    // loadLightPath, at least width records
};

// Each case gives an expected size as width times height: for pictures that is the pixel count,
// and for colour tables, textures and the font the height is 1, so the product is the byte count
// (nasty.DAT: 131072 x 1). For the two path kinds, width is only a lower bound on the records and
// the size check is skipped.
struct FileCase {
  const char* name;  // as the show opens it
  Kind kind;
  int width, height;  // pictures; for other files width is the byte count or the records
};

// Every picture and data file of the show parts, with the reader and the size each part
// asks for.
constexpr FileCase kShowFiles[] = {
    {"datas\\pic001.vpk", Kind::Vpk15, 320, 240},   {"datas\\introcss.vpk", Kind::Vpk15, 320, 240},
    {"datas\\crame.vpk", Kind::Vpk15, 320, 240},    {"datas\\phrase1.vpk", Kind::Vpk15, 320, 240},
    {"datas\\introtxt.vpk", Kind::Vpk15, 320, 2400}, {"datas\\css.vpk", Kind::Vpk15, 160, 120},
    {"datas\\ptclback.vpk", Kind::Vpk15, 640, 240}, {"datas\\im182.vpk", Kind::Vpk15, 640, 240},
    {"datas\\logomask.vpk", Kind::Vpk8, 320, 240},  {"datas\\logoc4.vpk", Kind::Vpk15, 320, 240},
    {"datas\\videl2.vpk", Kind::Vpk15, 320, 240},   {"datas\\vemo6.vpk", Kind::Vpk15, 320, 240},
    {"datas\\cred1.vpk", Kind::Vpk15, 320, 200},    {"datas\\cred2.vpk", Kind::Vpk15, 320, 200},
    {"datas\\cred3.vpk", Kind::Vpk15, 320, 200},    {"datas\\cred4.vpk", Kind::Vpk15, 320, 200},
    {"datas\\im16_01.vpk", Kind::Vpk15, 200, 200},  {"datas\\im16_02.vpk", Kind::Vpk15, 200, 200},
    {"datas\\im16_03.vpk", Kind::Vpk15, 200, 200},  {"datas\\im16_04.vpk", Kind::Vpk15, 200, 200},
    {"datas\\im16_05.vpk", Kind::Vpk15, 200, 200},  {"datas\\im17_01.vpk", Kind::Vpk15, 200, 200},
    {"datas\\im17_02.vpk", Kind::Vpk15, 200, 200},  {"datas\\im17_03.vpk", Kind::Vpk15, 200, 200},
    {"datas\\im17_04.vpk", Kind::Vpk15, 200, 200},  {"datas\\im17_05.vpk", Kind::Vpk15, 200, 200},
    {"datas\\mental.vpk", Kind::Vpk15, 256, 256},   {"datas\\madame.vpk", Kind::Vpk15, 320, 240},
    {"datas\\lapin2.vpk", Kind::Vpk15, 320, 240},   {"datas\\lapin3.vpk", Kind::Vpk8, 256, 256},
    {"datas\\option.vpk", Kind::Vpk15, 320, 200},   {"datas\\greets.vpk", Kind::Vpk15, 320, 400},
    {"datas\\lab2.vpk", Kind::Vpk15, 174, 240},     {"datas\\bizarmap.vpk", Kind::Vpk15, 256, 256},
    {"datas\\design.vpk", Kind::Vpk15, 320, 200},   {"datas\\bizarx1.vpk", Kind::Vpk8, 512, 512},
    {"datas\\bizary1.vpk", Kind::Vpk8, 512, 512},   {"datas\\bizarx2.vpk", Kind::Vpk8, 512, 512},
    {"datas\\bizary2.vpk", Kind::Vpk8, 512, 512},   {"datas\\x4.vpk", Kind::Vpk8, 512, 512},
    {"datas\\y4.vpk", Kind::Vpk8, 512, 512},        {"datas\\serial.vpk", Kind::Vpk15, 320, 240},
    {"datas\\sphbck1.vpk", Kind::Vpk15, 320, 240},  {"datas\\sphbck2.vpk", Kind::Vpk15, 320, 240},
    {"datas\\sphbck4.vpk", Kind::Vpk15, 320, 240},  {"datas\\nasty.raw", Kind::RawTexture, 65536, 1},
    {"datas\\nasty.DAT", Kind::ColourTable, 131072, 1},     {"datas\\x8.vpk", Kind::Vpk8, 512, 512},
    {"datas\\y8.vpk", Kind::Vpk8, 512, 512},        {"datas\\boulemap.vpk", Kind::Vpk15, 256, 256},
    {"datas\\TUNNCLUT.DAT", Kind::ColourTable, 131072, 1},  {"datas\\poupee.vpk", Kind::Vpk15, 320, 200},
    {"datas\\total.raw", Kind::RawTexture, 262144, 1},     {"datas\\malade.vpk", Kind::Vpk15, 320, 240},
    {"datas\\funda.vpk", Kind::Vpk15, 320, 200},    {"datas\\mixi.vpk", Kind::Vpk15, 320, 200},
    {"datas\\necro.vpk", Kind::Vpk15, 320, 240},    {"datas\\cyborg.vpk", Kind::Vpk15, 320, 240},
    {"datas\\suicide.vpk", Kind::Vpk15, 320, 240},  {"datas\\funda2.vpk", Kind::Vpk15, 320, 200},
    {"datas\\endscrbk.vpk", Kind::Vpk15, 320, 1966}, {"datas\\image03.vpk", Kind::Vpk15, 320, 200},
    {"vrkdata\\font4x7.raw", Kind::Font, 800 + 490 * 7, 1},
    {"datas\\sphere.mvt", Kind::CameraPath, 785, 1},      {"datas\\tunnel.mvt", Kind::CameraPath, 1, 1},
    {"datas\\tunnel.lgt", Kind::LightPath, 1, 1},
};

// Reads every file through the DOS name resolver, decompressed, so the sizes checked are those of
// the stream the readers see, not of the file on disk.
TEST(DataFiles, EveryShowFileHasItsSizeAndVariant) {
  for (const FileCase& c : kShowFiles) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = readGenerated(c.name);
    ASSERT_FALSE(bytes.empty()) << "missing";
    const size_t pixels = static_cast<size_t>(c.width) * c.height;
    switch (c.kind) {
      case Kind::Vpk15: {
        // A 15-bit picture is a 32-byte header followed by two bytes per pixel, so 320 x 240 must
        // give 32 + 153600 = 153632 bytes.
        ASSERT_EQ(bytes.size(), 32 + pixels * 2);
        EXPECT_EQ(bytes[7], 15);  // the writer's variant byte in the (skipped) header
        size_t highBits = 0;
        // Pixels are little-endian words, so the byte at 32 + 2i + 1 is the high byte of pixel i.
        // Shifting it right by 7 keeps only bit 15, and the sum counts every pixel that has that
        // bit set.
        for (size_t i = 0; i < pixels; ++i) highBits += bytes[32 + 2 * i + 1] >> 7;
        EXPECT_EQ(highBits, 0u) << "RGB555 pixels keep bit 15 clear";
        break;
      }
      case Kind::Vpk8:
        // An 8-bit picture has 800 bytes ahead of one index byte per pixel, so 512 x 512 gives 800
        // + 262144 = 262944 bytes.
        ASSERT_EQ(bytes.size(), 800 + pixels);
        EXPECT_EQ(bytes[7], 8);
        break;
      case Kind::CameraPath:
      case Kind::LightPath:
        break;  // record counts: below
      default:
        // This covers colour tables, raw textures and the font, where the pixel count equals width
        // and so equals the byte count. For the font that is 800 + 3430 = 4230.
        EXPECT_EQ(bytes.size(), pixels);
        break;
    }
  }
}

// Distinct values among the first count elements (a blank picture has one).
template <class T>
size_t distinctValues(const T* data, size_t count) {
  // Building a set from the range collapses duplicates, so its size is the number of distinct
  // values. A uniform picture gives 1, which the callers reject.
  std::set<T> seen(data, data + count);
  return seen.size();
}

// Loads one file with the reader of its part and checks what came back.
void loadWithEngineReader(const FileCase& c) {
  const size_t pixels = static_cast<size_t>(c.width) * c.height;
  switch (c.kind) {
    case Kind::Vpk15: {
      uint16_t* picture = nullptr;
      size_t read = 0;
      // Asks the reader for exactly the bytes the part asks for. read reports what it actually
      // got, so a short file shows up as read below pixels * 2.
      vrk_loadPackedRaw_15bpp(&picture, c.name, pixels * 2, &read);
      EXPECT_EQ(read, pixels * 2) << "the file holds fewer pixels than the part reads";
      EXPECT_GT(distinctValues(picture, pixels), 1u) << "blank picture";
      std::free(picture);
      break;
    }
    case Kind::Vpk8: {
      uint8_t* palette = nullptr;
      uint8_t* picture = nullptr;
      size_t read = 0;
      // The reader hands back two buffers, and both are released with std::free below.
      vrk_loadPackedRaw_8bpp(&palette, &picture, c.name, pixels, &read);
      EXPECT_EQ(read, pixels) << "the file holds fewer pixels than the part reads";
      EXPECT_GT(distinctValues(picture, pixels), 1u) << "blank picture";
      std::free(palette);
      std::free(picture);
      break;
    }
    case Kind::ColourTable: {
      // The table holds 16-bit words, so the byte count is halved: 131072 bytes gives 65536
      // entries.
      std::vector<uint16_t> table(static_cast<size_t>(c.width) / 2);
      loadColorTable(table.data(), static_cast<int>(table.size()), c.name);
      // More than 256 distinct words rules out a table that has collapsed to a few shades.
      EXPECT_GT(distinctValues(table.data(), table.size()), 256u);
      break;
    }
    case Kind::RawTexture: {
      uint8_t* texels = nullptr;
      loadRawTexture(&texels, static_cast<size_t>(c.width), c.name);
      EXPECT_GT(distinctValues(texels, static_cast<size_t>(c.width)), 16u);
      std::free(texels);
      break;
    }
    case Kind::Font: {
      std::vector<uint8_t> font(kFontBytes);
      EXPECT_TRUE(readFontFile(font.data()));
      // Ties the entry in kShowFiles to the reader's own kFontBytes, so the two cannot drift apart
      // unnoticed.
      EXPECT_EQ(static_cast<size_t>(c.width), 800u + kFontBytes);
      loadDebugFont();
      // loadDebugFont reports success through fontLoaded. Its buffer is then compared byte for
      // byte with what readFontFile returned, and is freed whether or not it matched.
      EXPECT_EQ(fontLoaded, 1);
      if (debugFont) {
        EXPECT_TRUE(std::equal(font.begin(), font.end(), debugFont));
      }
      freeDebugFont();
      break;
    }
    case Kind::CameraPath:
    case Kind::LightPath: {
      float* records = nullptr;
      int count = 0;
      (c.kind == Kind::CameraPath ? loadCameraPath : loadLightPath)(&records, &count, c.name);
      EXPECT_GE(count, c.width) << "records";
      std::free(records);
      break;
    }
  }
}

// Each file through the reader its part uses, at the size the part gives: a fatal error
// of a reader (missing or short file) fails the case with the engine's message.
TEST(DataFiles, EveryShowFileLoadsThroughTheEngineReaders) {
  // The engine readers open files by relative DOS names. Moving the current folder into the
  // generated tree once covers the whole loop.
  ScopedCurrentDir cwd(test::generatedDataDir());
  for (const FileCase& c : kShowFiles) {
    SCOPED_TRACE(c.name);
    // Catching the FatalError per file lets the remaining files still be checked after one fails.
    try {
      loadWithEngineReader(c);
    } catch (const FatalError& e) {
      ADD_FAILURE() << formatFatalReport(e);
    }
  }
}

// Colour tables: light 0 is black, and brightness grows with the light index.
TEST(DataFiles, ColourTablesDarkenTowardsLightZero) {
  for (const char* name : {"datas\\TUNNCLUT.DAT", "datas\\nasty.DAT"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> table = readGenerated(name);
    ASSERT_EQ(table.size(), 131072u);
    // The entry for a texel and a light sits at word texel * 256 + light, so each texel owns 256
    // consecutive light levels. Texel 17 at light 32 is byte 2 * (4352 + 32) = 8768.
    auto word = [&](int texel, int light) { return int{test::readLe16(table, 2 * static_cast<size_t>(texel * 256 + light))}; };
    // The sum adds the three 5-bit fields of an RGB555 word, giving a brightness from 0 to 93.
    auto sum = [&](int w) { return (w >> 10 & 31) + (w >> 5 & 31) + (w & 31); };
    // Samples texels 0, 17, ..., 255 (16 of them) and three rising light levels on each.
    for (int texel = 0; texel < 256; texel += 17) {
      EXPECT_EQ(word(texel, 0), 0);
      EXPECT_LE(sum(word(texel, 32)), sum(word(texel, 128)));
      EXPECT_LE(sum(word(texel, 128)), sum(word(texel, 188)));
    }
  }
}

struct PathFile {
  std::vector<float> records;
  int count = 0;
};

// A path file starts with its record count stored as a float, followed by the records as floats.
// Records are copied as whole floats, so a trailing partial float is dropped, and the size check
// reports any mismatch.
PathFile readPath(const char* name, int floatsPerRecord) {
  const std::vector<uint8_t> bytes = readGenerated(name);
  PathFile p;
  if (bytes.size() < 4) return p;
  float count;
  std::memcpy(&count, bytes.data(), 4);
  p.count = static_cast<int>(count);
  p.records.resize((bytes.size() - 4) / 4);
  std::memcpy(p.records.data(), bytes.data() + 4, p.records.size() * 4);
  // A tunnel file of 100 records with 7 floats each must be 4 + 2800 bytes.
  EXPECT_EQ(bytes.size(), 4 + static_cast<size_t>(p.count) * floatsPerRecord * 4) << name;
  return p;
}

TEST(DataFiles, TunnelAndSpherePathsStayInside) {
  const PathFile tunnel = readPath("datas\\tunnel.mvt", 7);
  const PathFile lights = readPath("datas\\tunnel.lgt", 12);
  const PathFile sphere = readPath("datas\\sphere.mvt", 7);
  EXPECT_GE(sphere.count, 785);
  int lightFrames = 0;
  for (const auto& s : test::generatedDataResult().scenes)
    if (s.file3ds == "scenes/env/light4b.3ds") lightFrames = s.frames;
  ASSERT_GT(lightFrames, 0);
  // Paths must cover at least half the light scene's frames, rounded up: 101 frames require 51
  // records.
  EXPECT_GE(tunnel.count, (lightFrames + 1) / 2);
  EXPECT_GE(lights.count, (lightFrames + 1) / 2);
  for (int i = 0; i < tunnel.count; ++i) {
    const float* r = &tunnel.records[i * 7];
    // The distance is measured in the x-z plane only, so the tunnel runs along y. It must stay
    // under 255.
    EXPECT_LT(std::sqrt(r[0] * r[0] + r[2] * r[2]), 255.0f) << "tunnel record " << i;
    // A record whose first three floats equal the next three has no direction to look in.
    EXPECT_FALSE(r[0] == r[3] && r[1] == r[4] && r[2] == r[5]) << "tunnel record " << i << " looks nowhere";
    // Requires y to be negative in every record.
    EXPECT_GT(-r[1], 0.0f) << "the axis coordinate keeps one sign, so the texture does not mirror";
  }
  for (int i = 0; i < sphere.count; ++i) {
    const float* r = &sphere.records[i * 7];
    EXPECT_LT(std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), 255.0f) << "sphere record " << i;
    EXPECT_FALSE(r[0] == r[3] && r[1] == r[4] && r[2] == r[5]) << "sphere record " << i << " looks nowhere";
  }
}

TEST(DataFiles, DebugFontHasAGlyphForEveryCode) {
  const std::vector<uint8_t> font = readGenerated("vrkdata\\font4x7.raw");
  // 800 bytes come before a bitmap of 7 rows of 490 bytes each, and 800 + 7 * 490 = 4230.
  ASSERT_EQ(font.size(), 800u + 3430u);
  for (size_t i = 800; i < font.size(); ++i) ASSERT_TRUE(font[i] == 0 || font[i] == 250) << "byte " << i;
  // Each row holds 98 glyphs of 5 columns (98 * 5 = 490), so glyph k spans columns 5k to 5k + 4
  // and stands for code 32 + k. Ink bytes are 250.
  for (int k = 0; k < 98; ++k) {
    int ink = 0, gap = 0;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 4; ++col) ink += font[800 + row * 490 + 5 * k + col] == 250;
      gap += font[800 + row * 490 + 5 * k + 4] == 250;
    }
    EXPECT_EQ(gap, 0) << "glyph " << k << " keeps its fifth column blank";
    if (k == 0) EXPECT_EQ(ink, 0) << "space";
    else EXPECT_GT(ink, 0) << "glyph of code " << 32 + k;
  }
}

// The PCX writer's output decoded the way the engine's PCX reader decodes it.
TEST(DataFiles, PcxWriterRoundTrips) {
  // The left 100 columns hold 0xC5, which is at or above 0xC0 and so must be written as a run even
  // when alone. The rest, (x * y) >> 4, varies along each row.
  data::Indexed pic(256, 256);
  for (int i = 0; i < 768; ++i) pic.palette[i] = static_cast<uint8_t>(i * 7);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) pic.index[y * 256 + x] = static_cast<uint8_t>(x < 100 ? 0xC5 : (x * y) >> 4);
  const std::vector<uint8_t> file = data::writePcx(pic);
  ASSERT_GT(file.size(), 128u + 769u);
  // Byte 3 is the bits per pixel. The words at 8 and 10 are the last x and y, so 255 means 256
  // pixels each way.
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(test::readLe16(file, 8), 255);
  EXPECT_EQ(test::readLe16(file, 10), 255);
  std::vector<uint8_t> decoded;
  size_t p = 128;
  for (int row = 0; row < 256; ++row) {
    int produced = 0;
    while (produced < 256) {
      // The decoder must stay clear of the trailing 768-byte palette.
      ASSERT_LT(p, file.size() - 768);
      const uint8_t b = file[p++];
      // A byte of 0xC0 or more is a count in its low 6 bits, followed by the value. Any other byte
      // is one literal pixel. The 100 pixels of 0xC5 therefore take at least two runs, since one
      // run holds at most 63.
      const int run = b >= 0xC0 ? b & 0x3F : 1;
      const uint8_t value = b >= 0xC0 ? file[p++] : b;
      // Runs may not cross a row boundary; each row must end exactly at 256 pixels.
      ASSERT_LE(produced + run, 256) << "a run crosses the end of row " << row;
      decoded.insert(decoded.end(), run, value);
      produced += run;
    }
  }
  EXPECT_EQ(decoded, pic.index);
  // The byte just before the 768 palette bytes must be 0x0C.
  EXPECT_EQ(file[file.size() - 769], 0x0C);
  EXPECT_TRUE(std::equal(pic.palette.begin(), pic.palette.end(), file.end() - 768));
}

// The generator's own trigonometry (used instead of the C library's for identical bytes on
// every machine) agrees with the C library.
TEST(DataFiles, DeterministicTrigonometryIsAccurate) {
  // Steps of 0.0137 across [-40, 40] give about 5840 samples, each within 1e-12 of the C library.
  for (double x = -40.0; x <= 40.0; x += 0.0137) {
    ASSERT_NEAR(data::dsin(x), std::sin(x), 1e-12) << x;
    ASSERT_NEAR(data::dcos(x), std::cos(x), 1e-12) << x;
  }
  for (double y = -3.0; y <= 3.0; y += 0.25)
    for (double x = -3.0; x <= 3.0; x += 0.25) ASSERT_NEAR(data::datan2(y, x), std::atan2(y, x), 1e-12) << y << " " << x;
}

// These are the 64-bit FNV-1a offset basis and prime; each byte is XORed in and then multiplied.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Keys are paths relative to the root in generic form, so the maps of two different roots compare
// equal when their contents match.
std::map<std::string, uint64_t> hashTree(const std::filesystem::path& root) {
  std::map<std::string, uint64_t> hashes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      hashes[std::filesystem::relative(entry.path(), root).generic_string()] = fnv1a(test::readFile(entry.path()));
  return hashes;
}

// Generates a second, fresh tree into a temporary folder and compares per-file hashes with the
// shared tree. The file count is also checked against the generator's own report.
TEST(DataFiles, TwoRunsGiveIdenticalTrees) {
  test::TempDir second;
  data::generateDataSet(second.path().string(), false);
  const auto a = hashTree(test::generatedDataDir());
  const auto b = hashTree(second.path());
  EXPECT_EQ(a.size(), test::generatedDataResult().files);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vrk
