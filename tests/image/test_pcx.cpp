// PCX reader on real files and on small fixtures built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "image/pcx.h"
#include "image/png_io.h"
#include "test_util.h"

namespace vrk {
namespace {

// A 256-colour PCX: header with the given box and BitsPerPixel/planes, the encoded bytes,
// the 0x0C marker and a palette whose entry i is (i, 255 - i, i / 2).
std::string makePcx(int width, int height, const std::string& encoded, int bitsPerPixel = 8, int planes = 1) {
  std::string file(128, '\0');
  file[0] = 0x0A;  // manufacturer
  file[1] = 5;     // version
  file[2] = 1;     // RLE
  file[3] = static_cast<char>(bitsPerPixel);
  file[8] = static_cast<char>((width - 1) & 0xFF);  // Xmax
  file[9] = static_cast<char>((width - 1) >> 8);
  file[10] = static_cast<char>((height - 1) & 0xFF);  // Ymax
  file[11] = static_cast<char>((height - 1) >> 8);
  file[65] = static_cast<char>(planes);
  file[66] = static_cast<char>(width);  // BytesPerLine (not used by the reader)
  file += encoded;
  file += '\x0C';
  for (int i = 0; i < 256; ++i) {
    file += static_cast<char>(i);
    file += static_cast<char>(255 - i);
    file += static_cast<char>(i / 2);
  }
  return file;
}

struct Decoded {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
  PcxSize size;
};

Decoded decode(const std::string& path) {
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  Decoded d;
  d.size = vrk_loadPCX(path, &surface, &palette);
  d.pixels.assign(surface, surface + static_cast<size_t>(d.size.width) * d.size.height);
  d.palette.assign(palette, palette + 768);
  std::free(surface);
  std::free(palette);
  return d;
}

TEST(Pcx, Indexed8MatchesItsReferencePicture) {
  const Decoded d = decode(test::fixturePath("pcx/kimageformats_indexed8.pcx").string());
  PngPicture reference;
  std::string error;
  ASSERT_TRUE(readPng(test::fixturePath("pcx/kimageformats_indexed8.png").string(), reference, error)) << error;
  ASSERT_EQ(d.size.width, reference.width);
  ASSERT_EQ(d.size.height, reference.height);
  // Compare colours: the reference may order its palette differently.
  for (size_t i = 0; i < d.pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(d.palette[d.pixels[i] * 3 + c], reference.rgb[i * 3 + c]) << i;
  }
  EXPECT_EQ(d.palette[0], 3);
  EXPECT_EQ(d.palette[1], 42);
  EXPECT_EQ(d.palette[2], 244);
}

TEST(Pcx, OddWidthWithPaddingByteShiftsEachRow) {
  // 49 pixels wide, 50 bytes per encoded row. Rows are decoded as exactly 49 pixels, so
  // the pad byte of row 0 becomes the first pixel of row 1, and a run that passes the end
  // of a 49-pixel row ends it.
  const std::string path = test::fixturePath("pcx/allegro_planet.pcx").string();
  const Decoded d = decode(path);
  ASSERT_EQ(d.size.width, 49);
  ASSERT_EQ(d.size.height, 49);

  const std::string file = test::readFile(path);
  size_t in = 128;
  auto nextRun = [&](uint8_t& value) {
    value = static_cast<uint8_t>(file[in++]);
    if (value < 0xC0) return 1;
    const int run = value & 0x3F;
    value = static_cast<uint8_t>(file[in++]);
    return run;
  };
  // The stream as the writer meant it: 50 pixels a row, the last one padding.
  std::vector<uint8_t> stream;
  while (stream.size() < 50 * 49) {
    uint8_t value;
    const int run = nextRun(value);
    stream.insert(stream.end(), static_cast<size_t>(run), value);
  }
  EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.begin() + 49, stream.begin()));
  EXPECT_EQ(d.pixels[49], stream[49]);  // the pad byte starts row 1
  EXPECT_TRUE(std::equal(d.pixels.begin() + 49, d.pixels.begin() + 98, stream.begin() + 49));

  // Every row against a plain row-by-row decode with runs cut at the row end.
  in = 128;
  for (int y = 0; y < 49; ++y) {
    std::vector<uint8_t> row;
    while (row.size() < 49) {
      uint8_t value;
      const int run = nextRun(value);
      row.insert(row.end(), static_cast<size_t>(run), value);
    }
    row.resize(49);
    ASSERT_TRUE(std::equal(row.begin(), row.end(), d.pixels.begin() + y * 49)) << "row " << y;
  }
  EXPECT_EQ(d.palette[255 * 3], 43);
}

TEST(Pcx, WritesIntoBuffersTheCallerGives) {
  test::TempDir dir;
  const std::string path = (dir / "two.pcx").string();
  test::writeFile(path, makePcx(2, 2, "\xC2\x05\x07\x08"));
  std::vector<uint8_t> surface(8, 0xEE);
  std::vector<uint8_t> palette(768, 0xEE);
  uint8_t* s = surface.data();
  uint8_t* p = palette.data();
  const PcxSize size = vrk_loadPCX(path, &s, &p);
  EXPECT_EQ(s, surface.data());
  EXPECT_EQ(p, palette.data());
  EXPECT_EQ(size.width, 2);
  EXPECT_EQ((std::vector<uint8_t>{5, 5, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE}), surface);
  EXPECT_EQ(palette[3 * 200 + 1], 55);

  // A buffer of known size that the picture does not fit is left alone.
  std::vector<uint8_t> small(3, 0xEE);
  s = small.data();
  try {
    vrk_loadPCX(path, &s, &p, small.size());
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Erreur in vrk_loadPCX- L'image " + path + " est trop grande (2x2)\n");
  }
  EXPECT_EQ(small, std::vector<uint8_t>(3, 0xEE));
}

TEST(Pcx, RunsAcrossRowEndsAndEmptyRuns) {
  struct Case {
    const char* name;
    int width, height;
    std::string encoded;
    std::vector<uint8_t> expected;
  } cases[] = {
      // A run of 5 in a 3-pixel row ends the row; the next row decodes 3 pixels of its own.
      {"surplus", 3, 2, std::string("\xC5\x09\x01\x02\x03", 5), {9, 9, 9, 1, 2, 3}},
      // A surplus on the last row stays inside the surface.
      {"last row", 2, 2, std::string("\x04\x04\xC9\x06", 4), {4, 4, 6, 6}},
      // A run of length 0 writes nothing.
      {"zero run", 2, 1, std::string("\xC0\x07\x01\x02", 4), {1, 2}},
      // Literal bytes below 0xC0 are pixels of their own.
      {"literals", 3, 1, std::string("\xBF\x00\x10", 3), {0xBF, 0, 0x10}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".pcx")).string();
    test::writeFile(path, makePcx(c.width, c.height, c.encoded));
    EXPECT_EQ(decode(path).pixels, c.expected);
  }
}

TEST(Pcx, MalformedFilesEndInClearMessages) {
  test::TempDir dir;
  const std::string notFound = (dir / "none.pcx").string();
  struct Case {
    const char* name;
    std::string content;
    std::string expected;  // message start
  } cases[] = {
      {"four bits", makePcx(2, 2, "\x01\x02\x03\x04", 4), "Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n"},
      {"three planes", makePcx(2, 2, "\x01\x02\x03\x04", 8, 3),
       "Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n"},
      {"short", std::string(200, '\x08'), "Erreur in vrk_loadPCX- Le fichier"},
      {"truncated rows", makePcx(4, 4, "\xC4\x01"), "Erreur in vrk_loadPCX- Le fichier"},
      {"huge box", makePcx(60000, 60000, "\x01"), "Erreur in vrk_loadPCX- Le fichier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".pcx")).string();
    test::writeFile(path, c.content);
    uint8_t* surface = nullptr;
    uint8_t* palette = nullptr;
    try {
      vrk_loadPCX(path, &surface, &palette);
      ADD_FAILURE() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message.rfind(c.expected, 0), 0u) << e.message;
    }
    EXPECT_EQ(surface, nullptr);
  }

  // Xmin above Xmax.
  std::string inverted = makePcx(2, 2, "\x01\x02\x03\x04");
  inverted[4] = 9;
  test::writeFile(dir / "inverted.pcx", inverted);
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  EXPECT_THROW(vrk_loadPCX((dir / "inverted.pcx").string(), &surface, &palette), FatalError);
  try {
    vrk_loadPCX(notFound, &surface, &palette);
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Impossible d'ouvrir le ficher " + notFound + "\n");
  }
}

TEST(Pcx, TrueColourFileIsRefused) {
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  try {
    vrk_loadPCX(test::fixturePath("pcx/openinvaders_bullet_24bit.pcx").string(), &surface, &palette);
    ADD_FAILURE() << "24-bit picture accepted";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n");
  }
}

TEST(Pcx, DamagedFilesNeverReadOutsideTheirData) {
  // Truncations and byte flips of a real file: each either decodes or stops with a
  // fatal error (the sanitizer build checks that nothing is read or written out of bounds).
  const std::string original = test::readFile(test::fixturePath("pcx/allegro_planet.pcx"));
  ASSERT_FALSE(original.empty());
  test::TempDir dir;
  const std::string path = (dir / "damaged.pcx").string();
  std::mt19937 random(12345);
  for (int round = 0; round < 150; ++round) {
    std::string file = original;
    if (round % 3 == 0) file.resize(random() % file.size());
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips && !file.empty(); ++i) {
      // Mostly the header's box and the first encoded bytes, where damage matters most.
      const size_t at = (random() % 2) ? 4 + random() % 8 : random() % file.size();
      if (at < file.size()) file[at] = static_cast<char>(random());
    }
    test::writeFile(path, file);
    uint8_t* surface = nullptr;
    uint8_t* palette = nullptr;
    try {
      vrk_loadPCX(path, &surface, &palette);
    } catch (const FatalError&) {
    }
    std::free(surface);
    std::free(palette);
  }
}

}  // namespace
}  // namespace vrk
