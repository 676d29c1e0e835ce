// Command line, script keyword search and the initialisation script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/script.h"
#include "core/settings.h"
#include "runtime/command_line.h"
#include "test_util.h"

namespace vrk {
namespace {

// One hundred characters, more than the 79 that the ini file name keeps; only the last case uses
// it.
const std::string kLongArgument(100, 'x');

// No reset runs between the cases, so a case that expects a default (such as use16bpp 0 right
// after two cases that set it) passes only if each parse starts again from the defaults.
TEST(CommandLine, OptionsInOrder) {
  struct Case {
    std::vector<const char*> args;  // element 0 is the program name
    const char* ini;
    int soundMode, keyframeSteps, use16bpp, soft, threeDfx, replayer;
  } cases[] = {
      {{"vrk"}, "VRK.INI", -1, 1, 0, 0, 0, 0},
      {{"vrk", "-ini", "my.ini", "-16bpp"}, "my.ini", -1, 1, 1, 0, 0, 0},
      {{"vrk", "-ini", "-16bpp"}, "-16bpp", -1, 1, 1, 0, 0, 0},  // the name is examined as an option too
      {{"vrk", "-double", "-triple"}, "VRK.INI", -1, 3, 0, 0, 0, 0},
      {{"vrk", "-triple", "-double"}, "VRK.INI", -1, 2, 0, 0, 0, 0},
      {{"vrk", "-ns"}, "VRK.INI", 0, 1, 0, 0, 0, 0},
      {{"vrk", "-nosound", "-auto"}, "VRK.INI", 1, 1, 0, 0, 0, 0},
      {{"vrk", "-autodetect", "-manual"}, "VRK.INI", 2, 1, 0, 0, 0, 0},
      {{"vrk", "-soft", "-3dfx", "-replayer"}, "VRK.INI", -1, 1, 0, 1, 1, 1},
      {{"vrk", "-s", "-sector", "-SOFT", "-16BPP", "soft"}, "VRK.INI", -1, 1, 0, 0, 0, 0},  // whole words, case
      {{"-soft"}, "VRK.INI", -1, 1, 0, 1, 0, 0},  // element 0 is compared too
      {{"vrk", "-ini"}, "VRK.INI", -1, 1, 0, 0, 0, 0},  // no next element: the default stays
      {{"vrk", "-ini", kLongArgument.c_str()}, "", -1, 1, 0, 0, 0, 0},  // cut to 79
  };
  // The expected name for the long argument; a Case holds only a pointer, so the last case is
  // pointed at this string when the loop reaches it.
  const std::string longName(79, 'x');
  for (Case& c : cases) {
    // The trace shows the first option, or the program name when there is none.
    const std::string trace = c.args.size() > 1 ? c.args[1] : c.args[0];
    SCOPED_TRACE(trace);
    // Only the last case has three elements with a 100-character third, so only its placeholder ""
    // is replaced by the 79-character cut.
    if (c.args.size() == 3 && std::string(c.args[2]).size() == 100) c.ini = longName.c_str();
    parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_STREQ(iniFileName, c.ini);
    EXPECT_EQ(soundMode, c.soundMode);
    EXPECT_EQ(keyframeSteps, c.keyframeSteps);
    EXPECT_EQ(use16bpp, c.use16bpp);
    EXPECT_EQ(softwareRendering, c.soft);
    EXPECT_EQ(hardware3dfx, c.threeDfx);
    EXPECT_EQ(replayerMode, c.replayer);
  }
  // The cases leave options set, so the defaults are restored for later tests.
  resetSettings();
}

// The -16bpp before the help is applied as usual, while the -double after it must never be read.
TEST(CommandLine, HelpEndsAtOnceWithStatus255) {
  for (const char* help : {"-h", "-help"}) {
    const char* args[] = {"vrk", "-16bpp", help, "-double"};
    testing::internal::CaptureStdout();
    // The help does not return: parseCommandLine ends with a ProgramExit exception, which the test
    // catches instead of letting the process stop.
    try {
      parseCommandLine(4, args);
      ADD_FAILURE() << "help returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 255);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "VRK Engine - Help section\n\n"
              " -matliste : Genere un fichier script textures\n"
              " -soft     : Force le rendu en mode Software\n"
              " -3dfx     : Force le rendu en mode 3DFX\n"
              " -double   : Double le nombre d'etapes entre chaque clefs du keyframer\n"
              " -triple   : Triple le nombre d'etapes entre chaque clefs du keyframer\n"
              " -replayer : Force le moteur a passer en mode replayer\n");
    EXPECT_EQ(keyframeSteps, 1);  // the elements after the help are not looked at
  }
  // The -16bpp of each round stays set, so the defaults are restored here.
  resetSettings();
}

// Runs findKeyword over text; returns the token that follows, or the keyword reported
// missing prefixed with "missing ".
std::string searchThenRead(const std::string& text, std::vector<const char*> keys) {
  // An anonymous file removed when it is closed; the rewind puts the reads back at its start after
  // the write.
  std::FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  std::string result;
  try {
    // Each search goes on from where the previous one stopped, with no rewind, so a key earlier in
    // the text than the key before it is reported missing.
    for (const char* key : keys) findKeyword(file, key);
    char token[kMaxTokenLength + 1];
    // When no token follows the last key, the result is "<eof>" rather than an empty string.
    result = readScriptToken(file, token) ? token : "<eof>";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.kind, FatalKind::KeywordSearch);
    result = "missing " + error.keyword;
  }
  std::fclose(file);
  return result;
}

TEST(Script, KeywordSearchOrderNestingAndComments) {
  const std::string longToken(200, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<const char*> keys;
    std::string expected;
  } cases[] = {
      {"plain", "A 1 B 2", {"B"}, "2"},
      {"in order", "A 1 B 2", {"A", "B"}, "2"},
      {"no rewind", "A 1 B 2", {"B", "A"}, "missing A"},
      {"whole tokens only", "KEYS 1 KEY 2", {"KEY"}, "2"},
      {"comment hides key", "/* KEY 1 */ KEY 2", {"KEY"}, "2"},
      {"nested comment", "/* a /* KEY 1 */ KEY 2 */ KEY 3", {"KEY"}, "3"},
      {"marker must stand alone", "/*KEY 1 KEY 2", {"KEY"}, "2"},
      {"unclosed comment", "/* KEY 1", {"KEY"}, "missing */"},
      {"blanks of any kind", "\tA\r\n\n  B   x", {"B"}, "x"},
      {"long token cut, not overrun", longToken + " KEY v", {"KEY"}, "v"},
      {"end of file", "", {"KEY"}, "missing KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(searchThenRead(c.text, c.keys), c.expected);
  }
}

// A 100-character token gives its first 79 characters, and the remaining 21 are dropped, so the
// next read starts at "next".
TEST(Script, LongTokenIsCutTo79Characters) {
  std::FILE* file = std::tmpfile();
  const std::string text = std::string(100, 'b') + " next";
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  char token[kMaxTokenLength + 1];
  ASSERT_TRUE(readScriptToken(file, token));
  EXPECT_EQ(std::string(token), std::string(79, 'b'));
  ASSERT_TRUE(readScriptToken(file, token));
  EXPECT_STREQ(token, "next");
  std::fclose(file);
}

// Settings are reset on both ends because readInitScript writes globals such as soundMode and the
// file names.
class InitScript : public testing::Test {
 protected:
  void SetUp() override { resetSettings(); }
  void TearDown() override { resetSettings(); }
  // Reads the scripts in a fresh directory; returns "" or the fatal report.
  std::string read(const std::string& ini, const std::string& tex, const char* iniName = "VRK.INI") {
    test::TempDir dir;
    test::ScopedCurrentDir cd(dir.path());
    // The files are written in other case and with other separators than the scripts name them
    // (vrk.ini for VRK.INI, Test.TEX for scenes\test.tex), so a passing read shows that the names
    // are matched regardless.
    if (!ini.empty()) test::writeFile(dir / "vrk.ini", ini);
    if (!tex.empty()) test::writeFile(dir / "scenes" / "Test.TEX", tex);
    try {
      readInitScript(iniName);
    } catch (const FatalError& error) {
      return formatFatalReport(error);
    }
    return "";
  }
};

// The ini gives the texture script, sound mode and module; the texture script then gives the scene
// and the track.
TEST_F(InitScript, ReadsBothScripts) {
  EXPECT_EQ(read("TEXTURE_SCRIPT scenes\\test.tex MIDAS_MODE 2 XM_NAME song.xm",
                 "VERSION 3 SCENE_NAME scenes\\a.3ds FOG 0 SECTOR_TRACK datas\\a.vpk"),
            "");
  // The backslash stays as written in the script.
  EXPECT_STREQ(textureScriptName, "scenes\\test.tex");
  EXPECT_EQ(soundMode, 2);
  EXPECT_STREQ(xmName, "song.xm");
  EXPECT_STREQ(sceneFileName, "scenes\\a.3ds");
  EXPECT_STREQ(trackFileName, "datas\\a.vpk");
}

// Both keys of the texture script are present, so each case fails only on its ini, except the last
// one.
TEST_F(InitScript, FailuresReport) {
  const std::string tex = "SCENE_NAME a.3ds SECTOR_TRACK NONE";
  struct Case {
    const char* name;
    std::string ini, tex;
    int soundMode;
    std::string report;
  } cases[] = {
      {"no script", "", tex, -1,
       ".VRK. - Error Handler -\nUnable to open initialisation script !\nEngine stopped...\n"},
      {"no texture script", "TEXTURE_SCRIPT none.tex MIDAS_MODE 1 XM_NAME x", "", -1,
       ".VRK. - Error Handler -\nImpossible d'ouvrir le script none.tex\nEngine stopped...\n"},
      {"XM_NAME first", "XM_NAME x TEXTURE_SCRIPT scenes\\test.tex MIDAS_MODE 1", tex, -1,
       ".VRK. - Error Handler -\nString ERROR !\nscenes\\test.tex\nImpossible de trouver la chaine --> XM_NAME\n"
       "Engine stopped...\n"},
      {"no TEXTURE_SCRIPT: empty script line", "MIDAS_MODE 1 XM_NAME x", tex, -1,
       ".VRK. - Error Handler -\nString ERROR !\n\nImpossible de trouver la chaine --> TEXTURE_SCRIPT\n"
       "Engine stopped...\n"},
      {"MIDAS_MODE in a comment", "TEXTURE_SCRIPT scenes\\test.tex /* MIDAS_MODE 1 */ XM_NAME x", tex, -1,
       ".VRK. - Error Handler -\nString ERROR !\nscenes\\test.tex\nImpossible de trouver la chaine --> MIDAS_MODE\n"
       "Engine stopped...\n"},
      {"no MIDAS_MODE needed with a sound option", "TEXTURE_SCRIPT scenes\\test.tex XM_NAME x", tex, 0, ""},
      {"texture key missing", "TEXTURE_SCRIPT scenes\\test.tex MIDAS_MODE 1 XM_NAME x", "SCENE_NAME a.3ds", -1,
       ".VRK. - Error Handler -\nString ERROR !\nscenes\\test.tex\nImpossible de trouver la chaine --> "
       "SECTOR_TRACK\nEngine stopped...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // soundMode -1 stands for no sound option; 0, as -ns sets it, lets the ini leave out
    // MIDAS_MODE.
    resetSettings();
    soundMode = c.soundMode;
    EXPECT_EQ(read(c.ini, c.tex), c.report);
  }
}

// "auto" is read as the mode's token without any error, and soundMode keeps its -1.
TEST_F(InitScript, NonIntegerModeLeavesSoundModeUnset) {
  EXPECT_EQ(read("TEXTURE_SCRIPT scenes\\test.tex MIDAS_MODE auto XM_NAME x", "SCENE_NAME a SECTOR_TRACK b"), "");
  EXPECT_EQ(soundMode, -1);
}

}  // namespace
}  // namespace vrk
