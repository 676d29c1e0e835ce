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
  struct Case {
    const char* name;
    std::string content;
    std::string expected;  // message start
  } cases[] = {
      {"four bits", makePcx(2, 2, "\x01\x02\x03\x04", 4), "Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n"},
      {"empty", "", "Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n"},
      // A box no memory holds, in a file of a few bytes: the allocation report at once.
      {"huge box", makePcx(60000, 60000, "\x01"), "Impossible d'allocationner surfaceBuffer pour "},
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

  // Xmin above Xmax by more than one: a negative width, which no allocation gives.
  std::string inverted = makePcx(2, 2, "\x01\x02\x03\x04");
  inverted[4] = 9;
  const std::string invertedPath = (dir / "inverted.pcx").string();
  test::writeFile(invertedPath, inverted);
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  try {
    vrk_loadPCX(invertedPath, &surface, &palette);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Impossible d'allocationner surfaceBuffer pour " + invertedPath + "\n");
  }
  const std::string notFound = (dir / "none.pcx").string();
  try {
    vrk_loadPCX(notFound, &surface, &palette);
    ADD_FAILURE() << "missing file read";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.message, "Impossible d'ouvrir le ficher " + notFound + "\n");
  }
}

// A box with its maximum one below its minimum has no rows (or no columns): the empty
// picture, with its palette, and nothing said.
TEST(Pcx, EmptyBoxesGiveEmptyPictures) {
  struct Case {
    const char* name;
    int minOffset;  // Xmin (4) or Ymin (6), set to 1 above a maximum of 0
    int width, height;
  } cases[] = {{"no rows", 6, 3, 0}, {"no columns", 4, 0, 3}};
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = makePcx(c.minOffset == 6 ? 3 : 1, c.minOffset == 4 ? 3 : 1, "");
    file[c.minOffset] = 1;
    const std::string path = (dir / (std::string(c.name) + ".pcx")).string();
    test::writeFile(path, file);
    testing::internal::CaptureStderr();
    const Decoded d = decode(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(d.size.width, c.width);
    EXPECT_EQ(d.size.height, c.height);
    EXPECT_TRUE(d.pixels.empty());
    EXPECT_EQ(d.palette[4], 254);
  }
}

// Damaged files decode as far as their data goes, leave the rest zero and name the file
// once on the error stream; whole files say nothing there.
TEST(Pcx, DamagedFilesDecodeWhatIsThere) {
  std::string shortFile(200, '\x08');  // 1 x 1 box, no room for a palette
  struct Case {
    const char* name;
    std::string content;
    std::vector<uint8_t> pixels;
    bool damaged;
    int paletteEntry1Green;  // palette byte 4
  } cases[] = {
      {"whole", makePcx(2, 2, "\x01\x02\x03\x04"), {1, 2, 3, 4}, false, 254},
      // Cut after the first row: the other three and the palette are not there.
      {"truncated rows", makePcx(4, 4, "\xC4\x01").substr(0, 130), {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       true, 0},
      // Pixel data that runs on into the marker and the palette, as the reader goes on.
      {"into the palette", makePcx(2, 2, "\x05\x06"), {5, 6, 0x0C, 0}, true, 254},
      {"shorter than a palette", shortFile, {8}, true, 0},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".pcx")).string();
    test::writeFile(path, c.content);
    testing::internal::CaptureStderr();
    const Decoded d = decode(path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.pixels, c.pixels);
    EXPECT_EQ(d.palette[4], c.paletteEntry1Green);
    EXPECT_EQ(err, c.damaged ? "Attention : le fichier " + path + " est endommage, le reste de l'image est laisse a zero\n"
                             : "");
  }
}

// Three planes of 8 bits (red, green, blue, each BytesPerLine bytes a row) decode into
// true colour, reduced to a palette of at most 256 colours.
TEST(Pcx, TrueColourPicturesAreReducedTo256Colours) {
  // 2 x 2: red, green / blue, white; BytesPerLine 2.
  const std::string rows = std::string("\xC1\xFF\x00", 3) + std::string("\x00\xC1\xFF", 3) + std::string(2, '\0') +
                           std::string("\x00\xC1\xFF", 3) + std::string("\x00\xC1\xFF", 3) + std::string("\xC2\xFF", 2);
  std::string file = makePcx(2, 2, rows, 8, 3);
  file[66] = 2;
  file.resize(file.size() - 769);  // no palette in a true-colour file
  test::TempDir dir;
  const std::string path = (dir / "rgb.pcx").string();
  test::writeFile(path, file);
  testing::internal::CaptureStderr();
  const Decoded d = decode(path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const uint8_t expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.palette[d.pixels[i] * 3 + c], expected[i][c]) << i << " " << c;
  }

  // A real 64 x 64 picture: every pixel's palette colour against the planes decoded here.
  const std::string real = test::readFile(test::fixturePath("pcx/openinvaders_bullet_24bit.pcx"));
  const Decoded bullet = decode(test::fixturePath("pcx/openinvaders_bullet_24bit.pcx").string());
  ASSERT_EQ(bullet.size.width, 64);
  ASSERT_EQ(bullet.size.height, 64);
  std::vector<uint8_t> planes;
  for (size_t in = 128; planes.size() < 64 * 3 * 64;) {
    uint8_t value = static_cast<uint8_t>(real[in++]);
    int run = 1;
    if (value >= 0xC0) {
      run = value & 0x3F;
      value = static_cast<uint8_t>(real[in++]);
    }
    planes.insert(planes.end(), static_cast<size_t>(run), value);
  }
  int worst = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t index = bullet.pixels[static_cast<size_t>(y * 64 + x)];
      for (int c = 0; c < 3; ++c) {
        const int want = planes[static_cast<size_t>(y * 192 + c * 64 + x)];
        worst = std::max(worst, std::abs(bullet.palette[index * 3 + c] - want));
      }
    }
  }
  EXPECT_LE(worst, 8);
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
