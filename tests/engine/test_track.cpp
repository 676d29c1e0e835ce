// Precalculated track files: plain and gzip, sizes, counts and flag values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "core/errors.h"
#include "engine/track.h"
#include "engine_fixtures.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

// Builds a track file's bytes: the object count and frame count, then one little-endian 32-bit
// flag per object per frame, in the order the caller lists them.
std::string trackBytes(int32_t objects, int32_t frames, const std::vector<int32_t>& flags) {
  std::string bytes = le32(static_cast<uint32_t>(objects)) + le32(static_cast<uint32_t>(frames));
  for (int32_t f : flags) bytes += le32(static_cast<uint32_t>(f));
  return bytes;
}

void writeGzip(const std::filesystem::path& path, const std::string& bytes) {
  gzFile file = gzopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
}

class Track : public testing::Test {
 protected:
  void SetUp() override {
    resetEngineForTest();
    s_.nbrobj = 2;
    s_.nbrframe = 3;
    currentScene = &s_;
  }
  void TearDown() override { freeSceneArrays(s_); }
  // Loads with an expected size of 32 bytes (2 objects x 3 frames x 4 bytes, plus the 8-byte
  // header), matching the failure reports below; returns the error message or "loaded", and keeps
  // stdout only on success.
  std::string load(const std::filesystem::path& path) {
    testing::internal::CaptureStdout();
    try {
      vrk_loadTrack(path.string().c_str(), 2 * 3 * 4 + 8);
    } catch (const FatalError& e) {
      testing::internal::GetCapturedStdout();
      return e.message;
    }
    output_ = testing::internal::GetCapturedStdout();
    return "loaded";
  }
  Scene s_{};
  TempDir dir_;
  std::string output_;
};

// Stored object by object, so flag i belongs to object i / 3, frame i % 3.
const std::vector<int32_t> kFlags = {1, 0, 1, 0, 0, 1};  // object 0 frames 0..2, then object 1

TEST_F(Track, PlainAndGzipLoadAlike) {
  const std::string bytes = trackBytes(2, 3, kFlags);
  writeFile(dir_ / "PRECA.TRK", bytes);
  // The gzip copy carries extra bytes after the 32 expected ones and must still load.
  writeGzip(dir_ / "preca.vpk", bytes + "trailing bytes are not read");
  for (const char* name : {"PRECA.TRK", "preca.vpk"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(load(dir_ / name), "loaded");
    EXPECT_EQ(output_, "obj : 2\nframe : 3\n");
    EXPECT_EQ(s_.trackLoaded, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s_.precaBuffer[i / 3][i % 3], kFlags[i]) << i;
    // 8 + 24 = 32 bytes counted; reset so that the second file is counted from zero.
    EXPECT_EQ(s_.memUsed, 2u * 4 + 2u * 3 * 4);
    s_.memUsed = 0;
  }
}

TEST_F(Track, FailuresTable) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"short file", trackBytes(2, 3, {1, 0, 1, 0, 0}), "uncomprLen (28 bytes) != size (32 bytes) in vrk_trackLoad\n"},
      {"empty file", "", "uncomprLen (0 bytes) != size (32 bytes) in vrk_trackLoad\n"},
      {"flag 2", trackBytes(2, 3, {1, 0, 1, 0, 2, 1}), "Data failure\n"},
      {"other object count", trackBytes(3, 2, kFlags), "nbrObj!=S.nbrobj in vrk_loadTrack\n"},
      {"frames of another factor", trackBytes(2, 6, kFlags), "nbrFrame!=S.nbrframe in vrk_loadTrack\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(dir_ / "bad.trk", c.bytes);
    EXPECT_EQ(load(dir_ / "bad.trk"), c.message);
    // After any failure the scene must not report a loaded track.
    EXPECT_EQ(s_.trackLoaded, 0);
  }
  EXPECT_EQ(load(dir_ / "missing.trk"), "gzopen failure - file in vrk_loadTrack\n");
}

TEST_F(Track, NoFileClearsTheTrack) {
  writeFile(dir_ / "t.trk", trackBytes(2, 3, kFlags));
  ASSERT_EQ(load(dir_ / "t.trk"), "loaded");
  // A null name releases the loaded track and clears its buffer.
  vrk_loadTrack(nullptr, 0);
  EXPECT_EQ(s_.trackLoaded, 0);
  EXPECT_EQ(s_.precaBuffer, nullptr);
}

}  // namespace
}  // namespace vrk
