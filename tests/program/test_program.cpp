// The program as a subprocess: the show skeleton from a fixture data directory, the
// fatal report forms with their streams and exit status, and this port's options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vrkdata/data_fixture.h"
#include "program/program.h"
#include "program/show.h"
#include "test_util.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

using RunResult = test::ProgramRun;

// Runs vrk in directory with the arguments; captures both streams and the exit status.
RunResult runVrk(const fs::path& directory, const std::vector<std::string>& args) {
  return test::runProgram(test::vrkProgramPath(), args, directory);
}

// A data directory for the show: a copy of the generated data set, started through the
// fixture's own initialisation and texture scripts, with four real XM modules from the corpus.
void writeShowData(const fs::path& dir) {
  fs::copy(test::generatedDataDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  test::writeFile(dir / "VRK.INI",
                  "/* show settings */\nTEXTURE_SCRIPT scenes\\intro\\intro.tex\nMIDAS_MODE 1\nXM_NAME vemo-1.xm\n");
  test::writeFile(dir / "scenes" / "intro" / "INTRO.TEX",
                  "VERSION 1\nSCENE_NAME scenes\\intro\\introm27.3ds\nSECTOR_TRACK NONE\n");
  const char* modules[] = {"njam_dali.xm", "ballz_finalman-quickie.xm", "rafkill_song1_civilian.xm",
                           "libxmp_pattern_jump_ft2_break.xm"};
  for (int i = 0; i < 4; ++i) {
    fs::copy_file(test::fixturePath(std::string("xm/") + modules[i]), dir / ("vemo-" + std::to_string(i + 1) + ".xm"),
                  fs::copy_options::overwrite_existing);
  }
}

// Escape held from a tick after the sound set-up screen (a key held from tick 0 answers
// that screen): every part ends at once.
constexpr const char* kSkipShow = "escape@10";

constexpr const char* kBanner = "VRK Engine - The BRISAN Vere Devudov\nVersion 0.6\n";

std::string generalReport(const std::string& message) {
  return ".VRK. - Error Handler -\n" + message + "Engine stopped...\n";
}

TEST(Program, ShowSkeletonRunsThroughToTheBanner) {
  test::TempDir data;
  writeShowData(data.path());
  const fs::path times = data.path() / "times.txt";
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"--headless", "--step-times", times.string(), "--hold", kSkipShow}},
      {{"--headless", "--hold", "escape@10-100000", "-ns", "-16bpp", "-double", "-sector"}},  // -sector later: the show (the sector
                                                                 // mode has its own tests)
      {{"--data", data.path().string(), "--headless", "--hold", kSkipShow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const bool fromElsewhere = c.args[0] == "--data";
    const RunResult run = runVrk(fromElsewhere ? fs::temp_directory_path() : data.path(), c.args);
    EXPECT_EQ(run.status, 0);
    // The loaders' console lines come first; the banner ends the output.
    EXPECT_TRUE(run.out.ends_with(kBanner)) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // --step-times: one line per step in show order, then the whole run, whose ticks and
  // frames hold at least those of the steps.
  std::istringstream lines(test::readFile(times));
  std::string line;
  int number = 0;
  long long stepTicks = 0, stepFrames = 0;
  while (std::getline(lines, line) && !line.starts_with("total")) {
    ++number;
    int n = 0;
    char kind[8] = {};
    long long ticks = 0, frames = 0;
    double seconds = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d\t%7s\t%lld\t%lld\t%lf\t", &n, kind, &ticks, &frames, &seconds), 5) << line;
    EXPECT_EQ(n, number);
    const std::string k = kind;
    EXPECT_TRUE(k == "load" || k == "run" || k == "free" || k == "music") << line;
    EXPECT_GE(seconds, 0.0);
    stepTicks += ticks;
    stepFrames += frames;
  }
  int steps = 0;
  showSequence(steps);
  EXPECT_EQ(number, steps);
  long long totalTicks = 0, totalFrames = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "total\t-\t%lld\t%lld\t", &totalTicks, &totalFrames), 2) << line;
  EXPECT_TRUE(line.ends_with("\twhole show")) << line;
  EXPECT_GE(totalTicks, stepTicks);
  EXPECT_GE(totalFrames, stepFrames);
}

// The loaders' progress lines: the 3D Studio reader's trace and the track headers.
bool isTraceLine(const std::string& line) {
  static const char* const kPrefixes[] = {"Entering :", "   revision:", "   filename:", "   nbrframe:", "camera : ",
                                          "nbr fov key:", "nbr roll key:", "fov : ", "roll : ",
                                          ".- Starting 3D Studio File Reader -.", "Opening filename : ", "obj : ",
                                          "frame : "};
  if (line.empty()) return true;
  for (const char* prefix : kPrefixes) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

// --quiet leaves out the progress lines and nothing else: the same run prints the same
// output less those lines, ending with "scroll length" and the banner.
TEST(Program, QuietLeavesOutOnlyTheTrace) {
  test::TempDir data;
  writeShowData(data.path());
  const RunResult normal = runVrk(data.path(), {"--headless", "--hold", kSkipShow});
  const RunResult quiet = runVrk(data.path(), {"--headless", "--hold", kSkipShow, "--quiet"});
  ASSERT_EQ(normal.status, 0);
  EXPECT_EQ(quiet.status, 0);
  std::istringstream lines(normal.out);
  std::string line, expected;
  int traced = 0;
  while (std::getline(lines, line)) {
    if (isTraceLine(line)) {
      ++traced;
    } else {
      expected += line + "\n";
    }
  }
  EXPECT_GT(traced, 100);
  EXPECT_EQ(quiet.out, expected);
  EXPECT_TRUE(quiet.out.starts_with("scroll length : ")) << quiet.out;
  EXPECT_TRUE(quiet.out.ends_with(kBanner));
  EXPECT_EQ(quiet.err, normal.err);
}

// The smallest data directory of docs/running.md: the sector mode of one scene runs to its
// banner and writes the scene's track; the show in the same directory stops at the first
// file of its first part, named on the error stream.
TEST(Program, ReadmeMinimalDataDirectory) {
  test::TempDir data;
  const char* files[] = {"VRK.INI",
                         "vemo-1.xm",
                         "scenes/intro/introm27.tex",
                         "scenes/intro/introm27.3ds",
                         "scenes/intro/chrome.vpk",
                         "scenes/intro/floor.vpk",
                         "scenes/intro/ring.vpk"};
  for (const char* file : files) {
    fs::create_directories((data / file).parent_path());
    fs::copy_file(test::generatedDataDir() / file, data / file);
  }
  const RunResult sector = runVrk(data.path(), {"--headless", "--quiet", "-sector"});
  EXPECT_EQ(sector.status, 0);
  EXPECT_EQ(sector.out, kBanner);
  EXPECT_EQ(sector.err, "");
  EXPECT_GT(fs::file_size(data / "PRECA.TRK"), 8u);

  const RunResult show = runVrk(data.path(), {"--headless", "--quiet"});
  EXPECT_EQ(show.status, 255);
  EXPECT_EQ(show.out, generalReport("gzopen error\n"));
  EXPECT_NE(show.err.find((fs::canonical(data.path()) / "datas/pic001.vpk (not found)").string()), std::string::npos)
      << show.err;
}

// A headless run whose only Escape is a tap still ends after the scroller's first cycle; the
// tap (in the intro, played unseen before the last part) ends the intro and no other part.
TEST(Program, HeadlessRunWithATapEndsAfterTheScroller) {
  test::TempDir dir;
  const fs::path times = dir / "times.txt";
  const RunResult run = runVrk(dir.path(), {"--data", test::generatedDataDir().string(), "--headless", "--part",
                                            "end scroller", "--hold", "escape@100-100", "--step-times", times.string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(kBanner));
  std::istringstream lines(test::readFile(times));
  std::string line;
  std::vector<long long> runTicks;
  long long total = 0;
  while (std::getline(lines, line)) {
    int number = 0;
    char kind[8] = {};
    long long ticks = 0;
    if (std::sscanf(line.c_str(), "%d\t%7s\t%lld\t", &number, kind, &ticks) == 3) {
      if (std::string(kind) == "run") runTicks.push_back(ticks);
    } else {
      ASSERT_EQ(std::sscanf(line.c_str(), "total\t-\t%lld\t", &total), 1) << line;
    }
  }
  ASSERT_EQ(runTicks.size(), 19u);
  EXPECT_LT(runTicks[0], 100);  // the intro, until the tap
  EXPECT_GT(runTicks[1], 100);  // the rings play on
  EXPECT_EQ(total, kHeadlessEscapeTick);
}

// In a window with SDL's ALSA output, on a machine without a sound card the audio
// library's own complaints stay off the terminal: one line of the program's says so (where
// a card answers, no line at all).
TEST(Program, NoSoundCardIsOneLine) {
  test::TempDir dir;
  const RunResult run = test::runProgram(
      "/usr/bin/env",
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=alsa", test::vrkProgramPath().string(), "--data",
       test::generatedDataDir().string(), "--quiet", "--hold", "enter@0-3", "--hold", kSkipShow},
      dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.ends_with(kBanner));
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(Program, FatalReportsTextStreamAndStatus) {
  struct Case {
    const char* name;
    void (*damage)(const fs::path& dir);
    std::vector<std::string> args;
    std::string out;
    std::string looked = "";  // the file named on the error stream, in the data folder
    std::string why = "not found";
  } cases[] = {
      {"no initialisation script", [](const fs::path& dir) { fs::remove(dir / "VRK.INI"); }, {},
       generalReport("Unable to open initialisation script !\n"), "VRK.INI"},
      {"-ini names a missing script", [](const fs::path&) {}, {"-ini", "other.ini"},
       generalReport("Unable to open initialisation script !\n"), "other.ini"},
      {"texture script missing", [](const fs::path& dir) { fs::remove_all(dir / "scenes"); }, {},
       generalReport("Impossible d'ouvrir le script scenes\\intro\\intro.tex\n"), "scenes/intro/intro.tex"},
      {"-ini names a folder", [](const fs::path&) {}, {"-ini", "datas"},
       generalReport("Unable to open initialisation script !\n"), "datas", "a folder, not a file"},
      {"texture script is a folder",
       [](const fs::path& dir) {
         fs::remove(dir / "scenes" / "intro" / "INTRO.TEX");
         fs::create_directory(dir / "scenes" / "intro" / "intro.tex");
       },
       {}, generalReport("Impossible d'ouvrir le script scenes\\intro\\intro.tex\n"), "scenes/intro/intro.tex",
       "a folder, not a file"},
      {"first module is a folder",
       [](const fs::path& dir) {
         fs::remove(dir / "vemo-1.xm");
         fs::create_directory(dir / "vemo-1.xm");
       },
       {}, generalReport("File vemo-1.xm does not exist\n"), "vemo-1.xm", "a folder, not a file"},
      {"Escape held on the sound set-up screen", [](const fs::path&) {}, {"--hold", "escape@0-5"},
       generalReport("User exit!\n")},
      {"key missing",
       [](const fs::path& dir) { test::writeFile(dir / "scenes" / "intro" / "INTRO.TEX", "SCENE_NAME a.3ds\n"); },
       {},
       ".VRK. - Error Handler -\nString ERROR !\nscenes\\intro\\intro.tex\n"
       "Impossible de trouver la chaine --> SECTOR_TRACK\nEngine stopped...\n"},
      {"first module missing", [](const fs::path& dir) { fs::remove(dir / "vemo-1.xm"); }, {},
       generalReport("File vemo-1.xm does not exist\n"), "vemo-1.xm"},
      {"third module missing", [](const fs::path& dir) { fs::remove(dir / "vemo-3.xm"); }, {},
       generalReport("File vemo-3.xm does not exist\n"), "vemo-3.xm"},
      {"a picture missing", [](const fs::path& dir) { fs::remove(dir / "datas" / "pic001.vpk"); }, {},
       generalReport("gzopen error\n"), "datas/pic001.vpk"},
      {"second module not a module", [](const fs::path& dir) { test::writeFile(dir / "vemo-2.xm", "not music"); },
       {}, generalReport("MIDAS error: Invalid module file\n")},
      {"help", [](const fs::path&) {}, {"-16bpp", "-help"},
       "VRK Engine - Help section\n\n -matliste : Genere un fichier script textures\n"
       " -soft     : Force le rendu en mode Software\n -3dfx     : Force le rendu en mode 3DFX\n"
       " -double   : Double le nombre d'etapes entre chaque clefs du keyframer\n"
       " -triple   : Triple le nombre d'etapes entre chaque clefs du keyframer\n"
       " -replayer : Force le moteur a passer en mode replayer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir data;
    writeShowData(data.path());
    c.damage(data.path());
    std::vector<std::string> args = {"--headless", "--hold", kSkipShow};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = runVrk(data.path(), args);
    EXPECT_EQ(run.status, 255);
    // The loaders' console lines of the steps before the failure come first.
    EXPECT_TRUE(run.out.ends_with(c.out)) << run.out;
    // A file that could not be opened is named in full on the error stream, with what to do.
    const std::string hint = "vrk: looked for " + (fs::canonical(data.path()) / c.looked).string() + " (" + c.why +
                             "): make a data set with vrkdata DIR, or name one with --data DIR\n";
    EXPECT_EQ(run.err, c.looked.empty() ? "" : hint);
  }
}

TEST(Program, ModernOptionErrorsAndHelp) {
  test::TempDir data;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--scale", "0"}, 255, "vrk: --scale needs a whole number from 1 to 16\n"},
      {{"--hold", "escape"}, 255, "vrk: --hold needs KEY@FROM or KEY@FROM-TO (ticks), not \"escape\"\n"},
      {{"--data"}, 255, "vrk: --data needs a value\n"},
      {{"--capture", "--headless"}, 255, "vrk: --capture needs a value, not the option --headless\n"},
      {{"--frame-hashes", "--quiet"}, 255, "vrk: --frame-hashes needs a value, not the option --quiet\n"},
      {{"--headles"}, 255, "vrk: unknown option --headles (see --help)\n"},
      {{"--data", "/nonexistent-vrk-dir"}, 255,
       "vrk: cannot use data directory /nonexistent-vrk-dir: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult run = runVrk(data.path(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(data.path()));  // nothing made under an option's name
  for (const char* option : {"--help", "--help-all"}) {
    const RunResult help = runVrk(data.path(), {option});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, modernHelpText());
  }
}

TEST(Program, ModernOptionsAreTakenOutKeepingPositions) {
  std::vector<std::string> args = {"vrk",    "--headless", "-sector", "--scale=2",   "--hold", "backspace@0",
                                   "-ini",   "--capture",  "frames",  "a.ini",       "--data", "d"};
  ModernOptions options;
  std::string error;
  ASSERT_TRUE(extractModernOptions(args, options, error)) << error;
  EXPECT_EQ(args, (std::vector<std::string>{"vrk", "-sector", "-ini", "a.ini"}));
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.scale, 2);
  ASSERT_EQ(options.holds.size(), 1u);
  EXPECT_EQ(options.holds[0].code, 14);
  EXPECT_EQ(options.capture, "frames");
  EXPECT_EQ(options.dataDir, "d");

  std::vector<std::string> timed = {"vrk", "--step-times=t.txt", "-ns"};
  ModernOptions timedOptions;
  ASSERT_TRUE(extractModernOptions(timed, timedOptions, error)) << error;
  EXPECT_EQ(timed, (std::vector<std::string>{"vrk", "-ns"}));
  EXPECT_EQ(timedOptions.stepTimesFile, "t.txt");
}

}  // namespace
}  // namespace vrk
