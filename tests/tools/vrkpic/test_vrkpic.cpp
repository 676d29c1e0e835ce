// The picture converter, run as a program: round trips and its errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/pcx.h"
#include "image/png_io.h"
#include "image/vpk.h"
#include "test_util.h"

namespace vrk {
namespace {

// VRK_BINARY_DIR comes from the build, so the tests look for the program where the build put it
// rather than on PATH.
const std::filesystem::path kVrkpic = std::filesystem::path(VRK_BINARY_DIR) / "tools" / "vrkpic" / "vrkpic";

// Runs vrkpic with the arguments (quoted), output discarded; returns its exit status.
int runVrkpic(const std::vector<std::string>& arguments) {
  // Each argument is wrapped in single quotes so the shell passes paths containing spaces as one
  // word.
  std::string command = "'" + kVrkpic.string() + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  // Both output streams are discarded because the tests judge the program only by its exit status.
  command += " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // A program killed by a signal has no exit status and yields -1, which no case expects, so a
  // crash fails the test.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Vrkpic : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp skips the test body, so a build without the converter reports skipped
    // tests rather than failures.
    if (!std::filesystem::exists(kVrkpic)) GTEST_SKIP() << "vrkpic not built at " << kVrkpic;
  }
  // Google Test makes a new fixture for each test, so every test writes into its own empty
  // temporary directory.
  test::TempDir dir;
};

// A 21x13 RGB picture whose channels are 5-bit values widened the way the converter widens.
std::vector<uint8_t> gradient(int width, int height) {
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // The three 5-bit fields go into bits 10-14, 5-9 and 0-4. For x=3 and y=2 the fields are 5, 3
    // and 6, giving 5<<10 | 3<<5 | 6 = 5222. Because every channel starts as a 15-bit value, the
    // round trip can compare bytes exactly.
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint16_t>(((x + y) & 31) << 10 | (x & 31) << 5 | (y * 3 & 31));
  }
  return rgb555ToRgb(pixels.data(), pixels.size());
}

TEST_F(Vrkpic, RoundTrips15BitPictures) {
  const int w = 21, h = 13;
  const std::vector<uint8_t> rgb = gradient(w, h);
  std::string error;
  ASSERT_TRUE(writePngRgb((dir / "in.png").string(), w, h, rgb.data(), error)) << error;

  // The decode step is given the size explicitly here; a later decode leaves it out to check the
  // size recorded in the file.
  ASSERT_EQ(runVrkpic({"encode", (dir / "in.png").string(), (dir / "p.vpk").string()}), 0);
  ASSERT_EQ(runVrkpic({"decode", (dir / "p.vpk").string(), (dir / "out.png").string(), "--size", "21x13"}), 0);
  PngPicture back;
  ASSERT_TRUE(readPng((dir / "out.png").string(), back, error)) << error;
  EXPECT_EQ(back.width, w);
  EXPECT_EQ(back.height, h);
  EXPECT_EQ(back.rgb, rgb);

  // Files written by vrkpic record their size: --size may be left out.
  ASSERT_EQ(runVrkpic({"decode", (dir / "p.vpk").string(), (dir / "hint.png").string()}), 0);
  PngPicture hinted;
  ASSERT_TRUE(readPng((dir / "hint.png").string(), hinted, error)) << error;
  EXPECT_EQ(hinted.rgb, rgb);

  // The engine's reader sees the same pixels.
  uint16_t* picture = nullptr;
  // The reader is told the expected byte count, which is two bytes per 15-bit pixel. It allocates
  // the picture, and the test releases it with std::free.
  vrk_loadPackedRaw_15bpp(&picture, (dir / "p.vpk").string(), w * h * 2);
  EXPECT_EQ(rgb555ToRgb(picture, w * h), rgb);
  std::free(picture);
}

TEST_F(Vrkpic, RoundTrips8BitPicturesKeepingThePalette) {
  const int w = 16, h = 16;
  std::vector<uint8_t> indices(w * h), palette(768, 0);
  // The indices 0-255 use each palette entry once, so the whole palette must survive.
  for (int i = 0; i < w * h; ++i) indices[i] = static_cast<uint8_t>(i);
  // The i*11 values wrap modulo 256; for example, i=24 gives 264, which is stored as 8.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 11);
  std::string error;
  ASSERT_TRUE(writePngIndexed((dir / "in.png").string(), w, h, indices.data(), palette.data(), error)) << error;

  ASSERT_EQ(runVrkpic({"encode", (dir / "in.png").string(), (dir / "p.vpk").string(), "--8bit"}), 0);
  uint8_t* pal = nullptr;
  uint8_t* pic = nullptr;
  // This call fills both a 768-byte palette and w*h index bytes, and the test frees each of them.
  vrk_loadPackedRaw_8bpp(&pal, &pic, (dir / "p.vpk").string(), w * h);
  EXPECT_EQ(std::vector<uint8_t>(pal, pal + 768), palette);
  EXPECT_EQ(std::vector<uint8_t>(pic, pic + w * h), indices);
  std::free(pal);
  std::free(pic);

  ASSERT_EQ(runVrkpic({"decode", (dir / "p.vpk").string(), (dir / "out.png").string(), "--size", "16x16", "--8bit"}), 0);
  PngPicture back;
  ASSERT_TRUE(readPng((dir / "out.png").string(), back, error)) << error;
  EXPECT_TRUE(back.indexed);
  EXPECT_EQ(back.indices, indices);
  EXPECT_EQ(back.palette, palette);
  // Without --size and --8bit the header gives both.
  ASSERT_EQ(runVrkpic({"decode", (dir / "p.vpk").string(), (dir / "hint.png").string()}), 0);
  PngPicture hinted;
  ASSERT_TRUE(readPng((dir / "hint.png").string(), hinted, error)) << error;
  EXPECT_TRUE(hinted.indexed);
  EXPECT_EQ(hinted.indices, indices);
}

TEST_F(Vrkpic, QuantisesTrueColourTo256Colours) {
  const int w = 32, h = 8;
  std::vector<uint8_t> rgb(w * h * 3);
  for (int i = 0; i < w * h; ++i) {
    // Red steps through 0, 80, 160 and 240 while green steps down from 255 to 15. With only four
    // colours the quantiser can keep each one, so a tolerance of 1 allows only for rounding.
    const int colour = i % 4;  // four flat colours: exact after quantisation
    rgb[i * 3] = static_cast<uint8_t>(colour * 80);
    rgb[i * 3 + 1] = static_cast<uint8_t>(255 - colour * 80);
    rgb[i * 3 + 2] = 40;
  }
  std::string error;
  ASSERT_TRUE(writePngRgb((dir / "in.png").string(), w, h, rgb.data(), error)) << error;
  ASSERT_EQ(runVrkpic({"encode", (dir / "in.png").string(), (dir / "q.vpk").string(), "--8bit"}), 0);
  uint8_t* pal = nullptr;
  uint8_t* pic = nullptr;
  vrk_loadPackedRaw_8bpp(&pal, &pic, (dir / "q.vpk").string(), w * h);
  for (int i = 0; i < w * h; ++i) {
    // Each source pixel is compared with the palette entry its stored index selects.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pal[pic[i] * 3 + c], rgb[i * 3 + c], 1) << i;
  }
  std::free(pal);
  std::free(pic);
}

TEST_F(Vrkpic, DecodesPcxLikeTheEngine) {
  const std::string pcx = test::fixturePath("pcx/heroes_fontread.pcx").string();
  ASSERT_EQ(runVrkpic({"decode", pcx, (dir / "font.png").string()}), 0);
  PngPicture png;
  std::string error;
  ASSERT_TRUE(readPng((dir / "font.png").string(), png, error)) << error;
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  // The engine's loader returns the picture size. Its surface holds width*height index bytes and
  // its palette holds 768 bytes, matching what the PNG must contain.
  const PcxSize size = vrk_loadPCX(pcx, &surface, &palette);
  EXPECT_EQ(png.width, size.width);
  EXPECT_EQ(png.height, size.height);
  EXPECT_EQ(png.indices, std::vector<uint8_t>(surface, surface + size.width * size.height));
  EXPECT_EQ(png.palette, std::vector<uint8_t>(palette, palette + 768));
  std::free(surface);
  std::free(palette);
}

TEST_F(Vrkpic, BadInputGivesExitStatus) {
  test::writeFile(dir / "text.png", "not a picture");
  // These 100 zero bytes carry no recorded size, so decoding them without --size is a usage error.
  test::writeFile(dir / "nohint.vpk", std::string(100, '\0'));
  std::string fourBits(900, '\0');
  // In a PCX header, byte 3 holds the bits per pixel. Setting it to 4 makes a picture the
  // converter refuses.
  fourBits[3] = 4;
  test::writeFile(dir / "four.pcx", fourBits);
  const std::string out = (dir / "o.png").string();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {"help", {"--help"}, 0},
      {"nothing", {}, 2},
      {"unknown command", {"squash", "a", "b"}, 2},
      {"vpk without size or hint", {"decode", (dir / "nohint.vpk").string(), out}, 2},
      {"bad size", {"decode", "a.vpk", out, "--size", "12by4"}, 2},
      {"unknown option", {"encode", "a.png", "b.vpk", "--fast"}, 2},
      {"missing vpk", {"decode", (dir / "none.vpk").string(), out, "--size", "4x4"}, 1},
      {"missing png", {"encode", (dir / "none.png").string(), (dir / "x.vpk").string()}, 1},
      {"not a png", {"encode", (dir / "text.png").string(), (dir / "x.vpk").string()}, 1},
      {"4-bit pcx", {"decode", (dir / "four.pcx").string(), out}, 1},
      // Three planes of 8 bits are reduced to 256 colours.
      {"24-bit pcx", {"decode", test::fixturePath("pcx/openinvaders_bullet_24bit.pcx").string(), out}, 0},
      {"unwritable output", {"decode", test::fixturePath("pcx/allegro_planet.pcx").string(), "/nonexistent/o.png"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runVrkpic(c.arguments), c.status);
  }
}

}  // namespace
}  // namespace vrk
