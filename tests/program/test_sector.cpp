// The sector mode: the track it writes read back through the track reader (objects hidden
// behind others, transparent objects, objects leaving the view), Escape, an uncreatable
// track file, and the program run with -sector as a subprocess.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/display.h"
#include "program/sector_mode.h"
#include "runtime/command_line.h"
#include "runtime/engine_fixture.h"
#include "sector_fixture.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;
using namespace vrk::test;

constexpr int kSectorObjects = kSectorMeshes + 2;  // the meshes, the camera and its target

// flags[object][frame] of a track.
using Flags = std::vector<std::vector<int32_t>>;

// Each test gets a fresh temporary directory holding the sector scene and runs with it as the
// current directory, so the relative names VRK.INI, the scene and PRECA.TRK all resolve there.
class SectorMode : public testing::Test {
 protected:
  void SetUp() override {
    // Show globals left by an earlier test are cleared before the scene is written and the engine
    // started.
    resetShowState();
    writeSectorScene(dir_.path());
    cd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
  }

  void TearDown() override {
    // The previous current directory is restored before the show state is reset.
    cd_.reset();
    resetShowState();
  }

  // Start-up as the program does it for the sector mode (without sound), with key holds.
  void startUp(std::vector<KeyHold> holds = {}) {
    PlatformOptions options;
    // Scripted key holds stand in for key presses on the headless display.
    options.holds = std::move(holds);
    configurePlatform(options, std::make_unique<HeadlessDisplay>());
    readInitScript("VRK.INI");
    engineInit();
  }

  // The sector run; returns what it printed.
  std::string runSector() {
    testing::internal::CaptureStdout();
    try {
      sectorMode();
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    return testing::internal::GetCapturedStdout();
  }

  // Loads the scene with "PRECA.TRK" as its track, as a scene part would, and returns the flags.
  Flags loadWrittenTrack() {
    Scene scene{};
    // The scene's track name is pointed at the file the sector run wrote, so sceneLoad reads those
    // flags back.
    copyName(trackFileName, "preca.trk");
    // The loader's printout is discarded.
    testing::internal::CaptureStdout();
    sceneLoad(scene, sceneFileName);
    testing::internal::GetCapturedStdout();
    Flags flags;
    EXPECT_EQ(scene.trackLoaded, 1);
    // The loop stops at once when no track was loaded, so the result is empty and the callers'
    // size assertions fail.
    for (int32_t i = 0; i < scene.nbrobj && scene.trackLoaded; ++i) {
      // Each row copies nbrframe flags of one object before sceneRelease frees the buffer.
      flags.emplace_back(scene.precaBuffer[i], scene.precaBuffer[i] + scene.nbrframe);
    }
    sceneRelease(scene);
    return flags;
  }

  TempDir dir_;
  std::unique_ptr<ScopedCurrentDir> cd_;
};

// Flags are 0 or 1, so the sum is the number of frames in which the object was marked.
int countOnes(const std::vector<int32_t>& row) {
  int n = 0;
  for (int32_t flag : row) n += flag;
  return n;
}

TEST_F(SectorMode, TrackMarksWhatCoversPixels) {
  startUp();
  const std::string out = runSector();
  EXPECT_NE(out.find("--- Scene loaded ---\n--- PrecaBuffer allocated ---\n--- Animation played ---\nnbrobj : 7\n"
                     "nbrframe : "),
            std::string::npos)
      << out;
  EXPECT_EQ(allocatedMemory, 0u) << "the sector scene is released";

  const Flags flags = loadWrittenTrack();
  ASSERT_EQ(flags.size(), static_cast<size_t>(kSectorObjects));
  // The frame count is taken from the front square's row.
  const int frames = static_cast<int>(flags[kFront].size());
  ASSERT_GE(frames, kSectorKeyFrames);
  struct Case {
    const char* name;
    int object;
    int visibleFrames;  // -1: some leading frames, not all
  } cases[] = {
      {"in front", kFront, frames},
      {"hidden behind the front square", kHidden, 0},
      {"additive, hidden behind the front square", kGlass, frames},
      {"leaving the view", kSlider, -1},
      {"behind the camera", kBehind, 0},
      {"camera", kSectorMeshes, 0},
      {"camera target", kSectorMeshes + 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t>& row = flags[c.object];
    if (c.visibleFrames >= 0) {
      EXPECT_EQ(countOnes(row), c.visibleFrames);
    } else {
      const int seen = countOnes(row);
      EXPECT_GT(seen, 0);
      EXPECT_LT(seen, frames);
      for (int j = 0; j < frames; ++j) EXPECT_EQ(row[j], j < seen ? 1 : 0) << "frame " << j;
    }
  }
}

TEST_F(SectorMode, EscapeStopsEarlyAndLeavesZeros) {
  // Every frame is presented once, one tick each: Escape is down from the third tick on,
  // after frames 0, 1 and 2 have been played.
  startUp({{kKeyEscape, 3, -1}});
  // The run stops after three frames; the unplayed frames keep their zeros in the written track.
  runSector();
  const Flags flags = loadWrittenTrack();
  ASSERT_EQ(flags.size(), static_cast<size_t>(kSectorObjects));
  const std::vector<int32_t>& front = flags[kFront];
  ASSERT_GT(front.size(), 3u);
  for (size_t j = 0; j < front.size(); ++j) EXPECT_EQ(front[j], j < 3 ? 1 : 0) << "frame " << j;
  EXPECT_EQ(countOnes(flags[kGlass]), 3);
}

TEST_F(SectorMode, TrackFileThatCannotBeCreatedIsFatal) {
  startUp();
  // A directory named PRECA.TRK makes creating the track file fail.
  fs::create_directory(dir_ / "PRECA.TRK");
  try {
    runSector();
    ADD_FAILURE() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(formatFatalReport(e),
              ".VRK. - Error Handler -\nfopen failure - unable to create PRECA.TRK in sectorMode\nEngine stopped...\n");
  }
  // Even on the fatal error, the scene and the sector buffer are released.
  EXPECT_EQ(allocatedMemory, 0u) << "the sector scene is released";
  EXPECT_EQ(sectorPrecaBuffer, nullptr);
}

// ---- the program as a subprocess ----

using RunResult = test::ProgramRun;

RunResult runVrk(const fs::path& directory, const std::vector<std::string>& args) {
  return test::runProgram(test::vrkProgramPath(), args, directory);
}

constexpr const char* kReaderStart =
    "\n\n.- Starting 3D Studio File Reader -.\n\nOpening filename : sector.3ds  ... Succes\nEntering : Main Chunk\n";

TEST_F(SectorMode, ProgramWritesTheTrack) {
  fs::copy_file(fixturePath("xm/njam_dali.xm"), dir_ / "vemo-1.xm");
  // The long and the short flag must give the same result.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-sector", "--headless"}, std::vector<std::string>{"--headless", "-s"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    // The previous iteration's track is removed, so each run must write its own.
    fs::remove(dir_ / "PRECA.TRK");
    const RunResult run = runVrk(dir_.path(), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the reader's report.
    EXPECT_EQ(run.out.rfind(kReaderStart, 0), 0u) << run.out;
    const std::string tail =
        "--- Scene loaded ---\n--- PrecaBuffer allocated ---\n--- Animation played ---\nnbrobj : 7\nnbrframe : ";
    const size_t at = run.out.find(tail);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string rest = run.out.substr(at + tail.size());
    const std::string banner = "\nVRK Engine - The BRISAN Vere Devudov\nVersion 0.6\n";
    ASSERT_GT(rest.size(), banner.size());
    EXPECT_EQ(rest.substr(rest.size() - banner.size()), banner);
    // atoi reads the leading digits and stops at the newline: "120\n…" gives 120.
    const int frames = std::atoi(rest.c_str());

    // The engine is started in this process only to read the track the subprocess wrote.
    startUp();
    const Flags flags = loadWrittenTrack();
    ASSERT_EQ(flags.size(), static_cast<size_t>(kSectorObjects));
    EXPECT_EQ(static_cast<int>(flags[kFront].size()), frames);
    EXPECT_EQ(countOnes(flags[kFront]), frames);
    EXPECT_EQ(countOnes(flags[kHidden]), 0);
    resetShowState();
  }
}

TEST_F(SectorMode, ProgramPrintsTheSceneReaderReportUnchanged) {
  fs::copy_file(fixturePath("xm/njam_dali.xm"), dir_ / "vemo-1.xm");
  // An unreadable scene makes the reader abort with status 255 before any track is written.
  writeFile(dir_ / "SECTOR.3DS", "not a scene");
  const RunResult run = runVrk(dir_.path(), {"--headless", "-s"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, std::string(kReaderStart) +
                         ".VRK. - 3D Studio Reader Error Handler -\n--> ERROR : Invalid 3DS File !\n\nProgram Aborted\n");
  EXPECT_FALSE(fs::exists(dir_ / "PRECA.TRK"));
}

}  // namespace
}  // namespace vrk
