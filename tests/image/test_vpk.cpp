// Packed picture readers: sizes asked for against sizes held, both variants, the messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/errors.h"
#include "image/vpk.h"
#include "image/vpk_writer.h"
#include "test_util.h"

namespace vrk {
namespace {

std::vector<uint16_t> ramp15(size_t count) {
  std::vector<uint16_t> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = static_cast<uint16_t>((i * 37 + 5) & 0x7FFF);
  return pixels;
}

std::string fatalMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const FatalError& e) {
    return e.message;
  }
  return "(no error)";
}

std::string damagedNotice(const std::string& path) {
  return "Attention : le fichier " + path + " est endommage, le reste de l'image est laisse a zero\n";
}

TEST(Vpk, Reads15BitPicturesOfEverySizeAskedFor) {
  test::TempDir dir;
  const std::vector<uint16_t> pixels = ramp15(64 * 4);  // four rows of 64
  const auto content = packVpk15(pixels.data(), pixels.size(), 64, 4);
  writeVpkFile((dir / "gz.vpk").string(), content, VpkCompression::Gzip);
  writeVpkFile((dir / "plain.vpk").string(), content, VpkCompression::None);

  struct Case {
    const char* file;
    size_t pixelsAsked;   // of the 256 held
    size_t pixelsHeld;    // expected from the file; the rest zero
  } cases[] = {
      {"gz.vpk", 256, 256},    // exact
      {"plain.vpk", 256, 256}, // uncompressed files read the same
      {"gz.vpk", 128, 128},    // smaller: the top rows
      {"gz.vpk", 300, 256},    // larger: the rest is black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.pixelsAsked));
    uint16_t* picture = nullptr;
    size_t got = 0;
    vrk_loadPackedRaw_15bpp(&picture, (dir / c.file).string(), c.pixelsAsked * 2, &got);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(got, c.pixelsHeld * 2);
    for (size_t i = 0; i < c.pixelsAsked; ++i) {
      ASSERT_EQ(picture[i], i < c.pixelsHeld ? pixels[i] : 0) << i;
    }
    std::free(picture);
  }
}

TEST(Vpk, LoadingTwiceGivesIndependentBuffers) {
  test::TempDir dir;
  const std::vector<uint16_t> pixels = ramp15(16);
  writeVpkFile((dir / "p.vpk").string(), packVpk15(pixels.data(), 16, 4, 4), VpkCompression::Gzip);
  uint16_t* first = nullptr;
  uint16_t* second = nullptr;
  vrk_loadPackedRaw_15bpp(&first, (dir / "p.vpk").string(), 32);
  vrk_loadPackedRaw_15bpp(&second, (dir / "p.vpk").string(), 32);
  ASSERT_NE(first, second);
  first[0] = 0x7FFF;
  EXPECT_EQ(second[0], pixels[0]);
  std::free(first);
  std::free(second);
}

TEST(Vpk, Reads8BitPaletteAndIndicesThroughDosNames) {
  test::TempDir dir;
  std::vector<uint8_t> palette(768), indices(300);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(255 - i);
  std::filesystem::create_directories(dir / "datas");
  writeVpkFile((dir / "datas" / "mask.vpk").string(), packVpk8(indices.data(), 300, palette.data(), 20, 15),
               VpkCompression::Gzip);
  test::ScopedCurrentDir cwd(dir.path());

  uint8_t* pal = nullptr;
  uint8_t* pic = nullptr;
  size_t got = 0;
  vrk_loadPackedRaw_8bpp(&pal, &pic, "DATAS\\MASK.VPK", 310, &got);
  EXPECT_EQ(got, 300u);
  EXPECT_EQ(std::vector<uint8_t>(pal, pal + 768), palette);
  EXPECT_EQ(std::vector<uint8_t>(pic, pic + 300), indices);
  for (int i = 300; i < 310; ++i) EXPECT_EQ(pic[i], 0) << i;
  std::free(pal);
  std::free(pic);
}

TEST(Vpk, FailuresEndInTheirMessages) {
  test::TempDir dir;
  const std::string missing = (dir / "none.vpk").string();
  // A gzip header followed by garbage: the stream cannot be inflated.
  const std::string damaged = (dir / "bad.vpk").string();
  test::writeFile(damaged, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-not-deflate-data", 34));
  // An empty file: header, palette and pixels all missing, read as zeros.
  const std::string empty = (dir / "empty.vpk").string();
  test::writeFile(empty, "");

  uint16_t* p15 = nullptr;
  uint8_t* pal = nullptr;
  uint8_t* p8 = nullptr;
  EXPECT_EQ(fatalMessage([&] { vrk_loadPackedRaw_15bpp(&p15, missing, 16); }), "gzopen error\n");
  EXPECT_EQ(fatalMessage([&] { vrk_loadPackedRaw_8bpp(&pal, &p8, missing, 16); }),
            "Can't open file : " + missing + " in vrk_loadPackedRaw_8bpp\n");
#ifndef __SANITIZE_ADDRESS__  // the address sanitizer stops the process on such a request
  EXPECT_EQ(fatalMessage([&] { vrk_loadPackedRaw_15bpp(&p15, "x", SIZE_MAX - 8); }),
            "malloc failure - pictureBuffer in vrk_loadPackedRaw_15bpp\n");
  EXPECT_EQ(fatalMessage([&] { vrk_loadPackedRaw_8bpp(&pal, &p8, empty, SIZE_MAX - 8); }),
            "malloc failure - pictureBuffer in vrk_loadPackedRaw_8bpp\n");
#endif

  // A compressed stream cut short reads as a short file: what arrived, then zeros.
  std::vector<uint16_t> pixels = ramp15(4096);
  writeVpkFile((dir / "whole.vpk").string(), packVpk15(pixels.data(), pixels.size(), 64, 64), VpkCompression::Gzip);
  const std::string whole = test::readFile(dir / "whole.vpk");
  const std::string cut = (dir / "cut.vpk").string();
  test::writeFile(cut, whole.substr(0, whole.size() / 2));
  size_t got = 0;
  testing::internal::CaptureStderr();
  vrk_loadPackedRaw_15bpp(&p15, cut, pixels.size() * 2, &got);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), damagedNotice(cut));
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, pixels.size() * 2);
  for (size_t i = 0; i < got / 2; ++i) ASSERT_EQ(p15[i], pixels[i]) << i;
  for (size_t i = (got + 1) / 2; i < pixels.size(); ++i) ASSERT_EQ(p15[i], 0) << i;
  std::free(p15);

  vrk_loadPackedRaw_8bpp(&pal, &p8, empty, 4);
  EXPECT_EQ(pal[0], 0);
  EXPECT_EQ(p8[3], 0);
  std::free(pal);
  std::free(p8);
}

// A damaged compressed stream is read up to the damage: the picture keeps what came
// before it, the rest is zero, and the file is named once on the error stream.
TEST(Vpk, DamagedStreamsKeepWhatCameBefore) {
  test::TempDir dir;
  const std::string garbage = (dir / "garbage.vpk").string();
  test::writeFile(garbage, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage-not-deflate-data", 34));
  uint16_t* p15 = nullptr;
  testing::internal::CaptureStderr();
  vrk_loadPackedRaw_15bpp(&p15, garbage, 16);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), damagedNotice(garbage));
  EXPECT_EQ(std::vector<uint16_t>(p15, p15 + 8), std::vector<uint16_t>(8, 0));
  std::free(p15);

  // 64 KB of pixels, then a member whose deflate data is garbage; asked for 128 KB.
  const std::vector<uint16_t> pixels = ramp15(32768);
  writeVpkFile((dir / "half.vpk").string(), packVpk15(pixels.data(), pixels.size(), 256, 128), VpkCompression::Gzip);
  const std::string broken = (dir / "broken.vpk").string();
  test::writeFile(broken, test::readFile(dir / "half.vpk") + test::readFile(garbage));
  size_t got = 0;
  testing::internal::CaptureStderr();
  vrk_loadPackedRaw_15bpp(&p15, broken, 131072, &got);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), damagedNotice(broken));
  EXPECT_GE(got, 32768u);
  for (size_t i = 0; i < got / 2; ++i) ASSERT_EQ(p15[i], pixels[i]) << i;
  for (size_t i = got / 2; i < 65536; ++i) ASSERT_EQ(p15[i], 0) << i;
  std::free(p15);

  // A whole picture whose only damage is in the gzip trailer (checksum or length): every
  // pixel is delivered before the trailer is checked, and every one is kept.
  const std::vector<uint16_t> screen = ramp15(320 * 240);
  writeVpkFile((dir / "screen.vpk").string(), packVpk15(screen.data(), screen.size(), 320, 240), VpkCompression::Gzip);
  const std::string intact = test::readFile(dir / "screen.vpk");
  for (size_t fromEnd : {8u, 1u}) {
    SCOPED_TRACE(fromEnd);
    std::string trailer = intact;
    trailer[trailer.size() - fromEnd] ^= 0x5A;
    const std::string path = (dir / "trailer.vpk").string();
    test::writeFile(path, trailer);
    testing::internal::CaptureStderr();
    vrk_loadPackedRaw_15bpp(&p15, path, 153600, &got);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), damagedNotice(path));
    EXPECT_EQ(got, 153600u);
    EXPECT_EQ(std::vector<uint16_t>(p15, p15 + screen.size()), screen);
    std::free(p15);
  }

  // Whole files say nothing.
  testing::internal::CaptureStderr();
  vrk_loadPackedRaw_15bpp(&p15, (dir / "half.vpk").string(), 65536);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::free(p15);
}

}  // namespace
}  // namespace vrk
