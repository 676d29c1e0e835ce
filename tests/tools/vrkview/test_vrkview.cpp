// The scene viewer: its command line and output names, corpus scenes rendered through the
// show's loader (textures from a script written here), repeatable bytes, and its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "test_util.h"
#include "tools/vrkdata/pcx.h"
#include "tools/vrkview/viewer.h"
#include "vrkview_runner.h"

namespace vrk {
namespace {

using test::runVrkview;
using test::TempDir;

// ---- command line and output names ----

TEST(VrkviewOptions, OutputNamesTakeTheFrameNumber) {
  // Each case pairs an --out pattern with the number of %d conversions countFrameConversions
  // reports and the name frameFileName builds. %% becomes a literal percent and a width pads, so
  // %04d with 7 gives f0007.png and %3d with 12 gives "f 12.png". A width narrower than the number
  // does not cut it: 1234 stays whole. Two %d count as 2, yet a name is still built, with each %d
  // taking the same frame.
  struct Case {
    const char* pattern;
    int frame;
    int conversions;
    const char* name;
  } cases[] = {
      {"shot.png", 7, 0, "shot.png"},           {"f%d.png", 7, 1, "f7.png"},
      {"f%04d.png", 7, 1, "f0007.png"},         {"f%3d.png", 12, 1, "f 12.png"},
      {"f%02d.png", 1234, 1, "f1234.png"},      {"100%%_%d.png", 3, 1, "100%_3.png"},
      {"dir/%d/f.png", 0, 1, "dir/0/f.png"},    {"%d_%d.png", 1, 2, "1_1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string error;
    EXPECT_EQ(view::countFrameConversions(c.pattern, error), c.conversions);
    EXPECT_EQ(view::frameFileName(c.pattern, c.frame), c.name);
  }
  // These conversions are refused with -1: other letters, a lone trailing %, a three-digit width,
  // a minus flag and %n. The error text must mention %d so the user learns what is accepted.
  for (const char* bad : {"f%s.png", "f%x.png", "f%123d.png", "f%", "%-4d.png", "%n"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_EQ(view::countFrameConversions(bad, error), -1);
    EXPECT_NE(error.find("%d"), std::string::npos);
  }
}

TEST(VrkviewOptions, ReadsEveryOption) {
  view::ViewOptions o;
  std::string error;
  // Options and the two positional names may be mixed. The first positional is the scene and the
  // second the script. --track is given joined with =, while the other options take their value as
  // the next word.
  ASSERT_TRUE(view::parseViewOptions({"a.3ds", "--track=t.vpk", "b.tex", "--frames", "3-9", "--camera", "1",
                                      "--force-render-type", "0", "--out", "f%d.png", "--data", "d", "--verbose"},
                                     o, error))
      << error;
  EXPECT_EQ(o.scene, "a.3ds");
  EXPECT_EQ(o.script, "b.tex");
  EXPECT_EQ(o.track, "t.vpk");
  EXPECT_EQ(o.firstFrame, 3);
  EXPECT_EQ(o.lastFrame, 9);
  EXPECT_EQ(o.camera, 1);
  EXPECT_TRUE(o.forceType);
  EXPECT_EQ(o.forcedType, 0);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_TRUE(o.verbose);

  // Without --track, --frame or --frames, the track is "NONE", only frame 0 is drawn and no render
  // type is forced.
  view::ViewOptions d;
  ASSERT_TRUE(view::parseViewOptions({"a.3ds", "b.tex", "--out", "one.png"}, d, error)) << error;
  EXPECT_EQ(d.track, "NONE");
  EXPECT_EQ(d.firstFrame, 0);
  EXPECT_EQ(d.lastFrame, 0);
  EXPECT_FALSE(d.forceType);

  view::ViewOptions all;
  // "all" sets allFrames instead of a numeric range.
  ASSERT_TRUE(view::parseViewOptions({"a.3ds", "b.tex", "--frames", "all", "--out", "f%d.png"}, all, error));
  EXPECT_TRUE(all.allFrames);
}

TEST(VrkviewOptions, WrongCommandLinesEndWithStatusTwo) {
  // Each argument list below is refused: no arguments, a missing positional or --out, a third
  // positional, --frame together with --frames, a reversed or single-number range, a frame that is
  // negative, has trailing letters or overflows, a range written to one fixed name, a render type
  // of 10 or -1, a bad or doubled %d, --out with no value, an unknown option and a single-dash
  // spelling.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.3ds", "b.tex"},
      {"a.3ds", "--out", "x.png"},
      {"a.3ds", "b.tex", "c", "--out", "x.png"},
      {"a.3ds", "b.tex", "--frame", "1", "--frames", "1-2", "--out", "f%d.png"},
      {"a.3ds", "b.tex", "--frames", "5-2", "--out", "f%d.png"},
      {"a.3ds", "b.tex", "--frames", "2", "--out", "f%d.png"},
      {"a.3ds", "b.tex", "--frame", "-1", "--out", "x.png"},
      {"a.3ds", "b.tex", "--frame", "1x", "--out", "x.png"},
      {"a.3ds", "b.tex", "--frame", "99999999999", "--out", "x.png"},
      {"a.3ds", "b.tex", "--frames", "0-3", "--out", "same.png"},
      {"a.3ds", "b.tex", "--force-render-type", "10", "--out", "x.png"},
      {"a.3ds", "b.tex", "--force-render-type", "-1", "--out", "x.png"},
      {"a.3ds", "b.tex", "--out", "f%s.png"},
      {"a.3ds", "b.tex", "--out", "f%d_%d.png"},
      {"a.3ds", "b.tex", "--out"},
      {"a.3ds", "b.tex", "--zoom", "2", "--out", "x.png"},
      {"a.3ds", "b.tex", "-frame", "2", "--out", "x.png"},
  };
  // The named scene and script do not exist in this folder, so the usage status has to come from
  // the command line alone.
  TempDir dir;
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    const test::ViewerRun run = runVrkview(args, dir.path());
    EXPECT_EQ(run.status, view::kExitUsage);
    // Every refusal starts stderr with the program prefix and includes the usage text, and nothing
    // is written to stdout.
    EXPECT_EQ(run.err.rfind("vrkview: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: vrkview"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
  }
  // --help alone is not an error: it returns status 0 and puts the usage on stdout.
  const test::ViewerRun help = runVrkview({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--force-render-type"), std::string::npos);
}

// ---- corpus scenes ----

// One material, perspective-textured with a checkered PCX picture.
constexpr char kCheckerScript[] =
    "VERSION 13\n"
    "FRAME_RATE 1\n"
    "FOG NO\n"
    "MATERIAL /* everything */\n"
    "COMPRESSION 0\n"
    "DIRECTORY textures\\\n"
    "RENDER_TYPE 3 FILE CHECKER\n";

// Each test gets a fresh temporary folder holding box.tex and textures/checker.pcx, and runs the
// built viewer with that folder as its working directory. The tests are skipped when the viewer
// binary is absent.
class VrkviewCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(test::vrkviewPath())) GTEST_SKIP() << "vrkview not built";
    data::Indexed checker(256, 256);
    // Squares 32 pixels wide alternate between palette indices 1 and 2. For example, pixel (40,0)
    // gives (1+0)%2 = 1, so index 1, and pixel (0,0) gives 0, so index 2. Index 0 is never used,
    // so the black background cannot come from the texture.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) checker.index[y * 256 + x] = static_cast<uint8_t>(((x >> 5) + (y >> 5)) % 2 ? 1 : 2);
    // Three RGB triples fill palette entries 0 to 2: black, orange and blue.
    const uint8_t colours[] = {0, 0, 0, 250, 120, 40, 40, 160, 240};
    std::copy(std::begin(colours), std::end(colours), checker.palette.begin());
    const std::vector<uint8_t> pcx = data::writePcx(checker);
    // The picture is written where the script's DIRECTORY and FILE lines point, relative to the
    // working folder.
    test::writeFile(dir / "textures" / "checker.pcx", std::string(pcx.begin(), pcx.end()));
    test::writeFile(dir / "box.tex", kCheckerScript);
  }
  // The script is passed as the bare name box.tex, which resolves because the viewer runs inside
  // dir.
  test::ViewerRun view(const std::string& scene, std::vector<std::string> more) {
    std::vector<std::string> args = {test::fixturePath("3ds/" + scene), "box.tex"};
    args.insert(args.end(), more.begin(), more.end());
    return runVrkview(args, dir.path());
  }
  // A failed read is recorded as a test failure and returns a default-constructed picture.
  PngPicture picture(const std::string& name) {
    PngPicture p;
    std::string error;
    EXPECT_TRUE(readPng((dir / name).string(), p, error)) << error;
    return p;
  }
  TempDir dir;
};

// One summary line, "frame N: S faces sorted, D drawn -> FILE", read whole.
struct FrameSummary {
  // A value of -1 marks a field that sscanf has not filled.
  int frame = -1, sorted = -1, drawn = -1;
  std::string file;
};

bool parseSummary(const std::string& line, FrameSummary& summary) {
  char file[256] = {};
  int used = 0;
  // %n stores how many characters were consumed and is not counted in the return value. So exactly
  // 4 conversions, with used equal to the line length, means the whole line matched and nothing
  // trails the file name. %255s stops at whitespace and leaves room for the terminator in the
  // 256-byte buffer.
  if (std::sscanf(line.c_str(), "frame %d: %d faces sorted, %d drawn -> %255s%n", &summary.frame, &summary.sorted,
                  &summary.drawn, file, &used) != 4 ||
      static_cast<size_t>(used) != line.size()) {
    return false;
  }
  summary.file = file;
  return true;
}

TEST_F(VrkviewCorpus, CameraScenesRenderEveryFrame) {
  // A frames value of 0 means the frame count is not checked for that scene.
  struct Case {
    const char* scene;
    int frames;
    bool boxAlwaysInView;  // the second camera flies away from the box after frame 40
  } cases[] = {{"assimp_CameraRollAnim.3ds", 300, true}, {"assimp_TargetCameraAnim.3ds", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Outputs are named after the scene up to its first dot, for example
    // out/assimp_CameraRollAnim_007.png. The out folder does not exist beforehand.
    const std::string stem = std::string(c.scene).substr(0, std::string(c.scene).find('.'));
    const test::ViewerRun run = view(c.scene, {"--frames", "all", "--out", "out/" + stem + "_%03d.png"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    int frames = 0, framesDrawing = 0;
    // Every stdout line must be a complete summary, in frame order starting from 0.
    while (std::getline(lines, line)) {
      FrameSummary m;
      ASSERT_TRUE(parseSummary(line, m)) << line;
      EXPECT_EQ(m.frame, frames);
      const int sorted = m.sorted, drawn = m.drawn;
      // A closed box seen from outside: never all of its twelve faces turn to the camera.
      EXPECT_LT(sorted, 12);
      EXPECT_LE(drawn, sorted);
      const PngPicture p = picture(m.file);
      ASSERT_EQ(p.width, 320);
      ASSERT_EQ(p.height, 240);
      // Drawn faces leave pixels on the black background; no face, no pixel.
      EXPECT_EQ(test::pixelsUnlike(p, 0, 0, 0) > 0, drawn > 0) << line;
      framesDrawing += drawn > 0;
      ++frames;
    }
    if (c.frames) {
      EXPECT_EQ(frames, c.frames);
    }
    // The camera-roll scene must draw on every frame. The target-camera scene only has to draw on
    // at least 40 frames.
    EXPECT_GE(framesDrawing, c.boxAlwaysInView ? frames : 40);
  }
}

// Two runs over the same range must give identical bytes. Frame 42 drawn alone must also match
// frame 42 drawn after frames 40 and 41, so nothing from earlier frames may reach a later frame's
// pixels.
TEST_F(VrkviewCorpus, RunsRepeatByteForByteAndFramesStandAlone) {
  const std::string scene = "assimp_CameraRollAnim.3ds";
  ASSERT_EQ(view(scene, {"--frames", "40-42", "--out", "a/%d.png"}).status, 0);
  ASSERT_EQ(view(scene, {"--frames", "40-42", "--out", "b/%d.png"}).status, 0);
  ASSERT_EQ(view(scene, {"--frame", "42", "--out", "single.png"}).status, 0);
  for (int f = 40; f <= 42; ++f) {
    SCOPED_TRACE(f);
    const std::string a = test::readFile(dir / "a" / (std::to_string(f) + ".png"));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, test::readFile(dir / "b" / (std::to_string(f) + ".png")));
  }
  // A frame drawn on its own is the frame drawn after others.
  EXPECT_EQ(test::readFile(dir / "single.png"), test::readFile(dir / "a" / "42.png"));
}

TEST_F(VrkviewCorpus, ForcedWireframeDrawsOnlyEdges) {
  // Frame 10 is drawn twice: once with the script's render type 3 (textured), and once forced to
  // type 0, which must light some pixels but fewer than the filled faces do.
  ASSERT_EQ(view("assimp_CameraRollAnim.3ds", {"--frame", "10", "--out", "fill.png"}).status, 0);
  const test::ViewerRun wire =
      view("assimp_CameraRollAnim.3ds", {"--frame", "10", "--force-render-type", "0", "--out", "wire.png"});
  ASSERT_EQ(wire.status, 0) << wire.err;
  const PngPicture fill = picture("fill.png"), lines = picture("wire.png");
  const int filled = test::pixelsUnlike(fill, 0, 0, 0), edges = test::pixelsUnlike(lines, 0, 0, 0);
  EXPECT_GT(edges, 0);
  EXPECT_LT(edges, filled);
  // Additive lines over black: every 5-bit channel is a multiple of the line intensity 3 or
  // saturated at 31, never a texture colour.
  for (size_t i = 0; i < lines.rgb.size(); ++i) {
    // rgb holds 8-bit channels, and shifting right by 3 gives back the 5-bit value. For example,
    // 24 >> 3 = 3, the intensity of one line.
    const int channel = lines.rgb[i] >> 3;
    ASSERT_TRUE(channel % 3 == 0 || channel == 31) << "byte " << i << ": " << channel;
  }
}

// These requests pass the command line but this scene cannot meet them: it has frames 0 to 299 and
// one camera, numbered from 0. Each gives status 1, the reason on stderr and nothing on stdout.
TEST_F(VrkviewCorpus, RequestsTheSceneCannotMeetEndWithStatusOne) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frame", "300", "--out", "x.png"}, "frame 300 is beyond the scene's last frame 299"},
      {{"--frames", "299-400", "--out", "x%d.png"}, "frame 400 is beyond"},
      {{"--camera", "1", "--out", "x.png"}, "camera 1 is beyond the scene's 1 camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const test::ViewerRun run = view("assimp_CameraRollAnim.3ds", c.args);
    EXPECT_EQ(run.status, view::kExitFailure);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // A plain file named blocker sits where the output folder is needed, so writing blocker/x.png
  // fails. The failure must be reported with status 1.
  test::writeFile(dir / "blocker", "a file where a folder is needed");
  const test::ViewerRun run = view("assimp_CameraRollAnim.3ds", {"--out", "blocker/x.png"});
  EXPECT_EQ(run.status, view::kExitFailure);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

// Scenes the engine refuses end with its own report and status 255, as the show does.
TEST_F(VrkviewCorpus, RefusedScenesEndWithTheEngineReport) {
  // The reports are the engine's own text and appear on stdout. No output picture may be left
  // behind.
  struct Case {
    const char* scene;
    const char* report;
  } cases[] = {
      {"assimp_RotatingCube.3DS", "Aucune camera n'a ete trouvee dans cette scene."},
      {"assimp_test1.3ds", "Aucune camera n'a ete trouvee dans cette scene."},
      {"o3dv_wrong.3ds", ".VRK. - 3D Studio Reader Error Handler -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const test::ViewerRun run = view(c.scene, {"--out", "x.png"});
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  }
  // A missing texture picture and a missing script stop the load the same way, and a line
  // on the error stream names the file looked for and says to pass --data.
  std::string noPicture = kCheckerScript;
  // The 7-letter CHECKER is replaced with NOSUCH, so the script names a picture that is not on
  // disk. absent.tex is a script that is not there at all.
  noPicture.replace(noPicture.find("CHECKER"), 7, "NOSUCH");
  test::writeFile(dir / "nopic.tex", noPicture);
  for (const char* script : {"nopic.tex", "absent.tex"}) {
    SCOPED_TRACE(script);
    const test::ViewerRun run = runVrkview(
        {test::fixturePath("3ds/assimp_CameraRollAnim.3ds"), script, "--out", "x.png"}, dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find(".VRK. - Error Handler -"), std::string::npos) << run.out;
    // The stderr line starts with the path that was searched, which begins with /, and ends with
    // the --data hint.
    EXPECT_EQ(run.err.rfind("vrkview: looked for /", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(": pass --data DIR, the data folder the scene's names are relative to\n"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
}  // namespace vrk
