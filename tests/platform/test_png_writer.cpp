// The one PNG writer: what it writes reads back exactly, and a failed write says why and
// leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/png_io.h"
#include "platform/png_writer.h"
#include "test_util.h"

namespace vrk {
namespace {

TEST(PngWriter, RgbAndPalettePicturesReadBack) {
  test::TempDir dir;
  constexpr int w = 7, h = 3;  // odd sizes: no row padding to hide behind
  std::vector<uint8_t> rgb(w * h * 3), indices(w * h), palette(768);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + 5);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(255 - i * 11);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  std::string error;

  ASSERT_TRUE(writePngRgb((dir / "rgb.png").string(), w, h, rgb.data(), error)) << error;
  PngPicture back;
  ASSERT_TRUE(readPng((dir / "rgb.png").string(), back, error)) << error;
  EXPECT_EQ(back.width, w);
  EXPECT_EQ(back.height, h);
  EXPECT_FALSE(back.indexed);
  EXPECT_EQ(back.rgb, rgb);

  ASSERT_TRUE(writePngIndexed((dir / "pal.png").string(), w, h, indices.data(), palette.data(), error)) << error;
  ASSERT_TRUE(readPng((dir / "pal.png").string(), back, error)) << error;
  EXPECT_TRUE(back.indexed);
  EXPECT_EQ(back.paletteEntries, 256);
  EXPECT_EQ(back.indices, indices);
  EXPECT_EQ(back.palette, palette);
}

TEST(PngWriter, FailureNamesThePathAndLeavesNoFile) {
  test::TempDir dir;
  const uint8_t rgb[3] = {1, 2, 3};
  struct Case {
    const char* what;
    std::string path;
    int width;
  } cases[] = {
      {"missing folder", (dir / "none" / "x.png").string(), 1},
      {"zero width", (dir / "zero.png").string(), 0},  // libpng refuses the header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(writePngRgb(c.path, c.width, 1, rgb, error));
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), c.path.size() + 2);
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
}

// A write that fails on the device (a full disk) gives the stream's reason, and the writer
// takes away only a file of its own: the device stays.
TEST(PngWriter, FullDeviceGivesTheReasonAndStays) {
  const uint8_t rgb[3] = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(writePngRgb("/dev/full", 1, 1, rgb, error));
  EXPECT_EQ(error, "/dev/full: No space left on device");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace vrk
