// Command-line options, help text and the initialisation script.
#include "runtime/command_line.h"

#include <cstdio>
#include <cstring>

#include "core/dosfile.h"
#include "core/errors.h"
#include "core/script.h"
#include "core/settings.h"

namespace vrk {
namespace {

// The match is exact and case-sensitive, so prefixes and other spellings fall through unmatched.
bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// Closes a script file when the reader leaves, also through a fatal error.
struct ScriptFile {
  std::FILE* file;
  // A null file from a failed open is skipped, so the holder can be built before the open is
  // checked.
  ~ScriptFile() {
    if (file) std::fclose(file);
  }
};

}  // namespace

// Settings are reset before the loop, so options override the defaults. Index 0 is tested like any
// other argument, and unknown arguments are ignored. When options conflict the later one wins, so
// "-double -triple" leaves keyframeSteps at 3.
void parseCommandLine(int argc, const char* const* argv) {
  resetSettings();
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    if (is(argument, "-soft")) {
      softwareRendering = 1;
    } else if (is(argument, "-3dfx")) {
      hardware3dfx = 1;
    } else if (is(argument, "-double")) {
      keyframeSteps = 2;
    } else if (is(argument, "-triple")) {
      keyframeSteps = 3;
    } else if (is(argument, "-replayer")) {
      replayerMode = 1;
    } else if (is(argument, "-h") || is(argument, "-help")) {
      // printHelp throws ProgramExit, so no argument after this one is read.
      printHelp();
    } else if (is(argument, "-ns") || is(argument, "-nosound")) {
      soundMode = 0;
    } else if (is(argument, "-autodetect") || is(argument, "-auto")) {
      soundMode = 1;
    } else if (is(argument, "-manual")) {
      soundMode = 2;
    } else if (is(argument, "-ini")) {
      // The next element is taken as the name and is still examined in its own turn.
      if (i + 1 < argc) copyName(iniFileName, argv[i + 1]);
    } else if (is(argument, "-16bpp")) {
      use16bpp = 1;
    }
  }
}

// stdout is flushed before the throw so the text appears before the program exits with
// kFatalExitStatus.
void printHelp() {
  std::printf("VRK Engine - Help section\n\n");
  std::printf(" -matliste : Genere un fichier script textures\n");
  std::printf(" -soft     : Force le rendu en mode Software\n");
  std::printf(" -3dfx     : Force le rendu en mode 3DFX\n");
  std::printf(" -double   : Double le nombre d'etapes entre chaque clefs du keyframer\n");
  std::printf(" -triple   : Triple le nombre d'etapes entre chaque clefs du keyframer\n");
  std::printf(" -replayer : Force le moteur a passer en mode replayer\n");
  std::fflush(stdout);
  throw ProgramExit{kFatalExitStatus};
}

// The ini script names the texture script, so the two must be read in this order. The inner block
// closes the ini file before the second file is opened.
void readInitScript(const char* fileName) {
  {
    ScriptFile ini{openDosFile(fileName, "r")};
    if (!ini.file) fatalError("Unable to open initialisation script !\n");
    findKeyword(ini.file, "TEXTURE_SCRIPT");
    readScriptString(ini.file, textureScriptName);
    // MIDAS_MODE is read only while soundMode is still -1, so a sound option given on the command
    // line takes precedence over the script.
    if (soundMode == -1) {
      findKeyword(ini.file, "MIDAS_MODE");
      readScriptInteger(ini.file, soundMode);
    }
    findKeyword(ini.file, "XM_NAME");
    readScriptString(ini.file, xmName);
  }
  // textureScriptName is the name just read from the ini file under TEXTURE_SCRIPT.
  ScriptFile textures{openDosFile(textureScriptName, "r")};
  if (!textures.file) fatalErrorf("Impossible d'ouvrir le script %s\n", textureScriptName);
  findKeyword(textures.file, "SCENE_NAME");
  readScriptString(textures.file, sceneFileName);
  findKeyword(textures.file, "SECTOR_TRACK");
  readScriptString(textures.file, trackFileName);
}

}  // namespace vrk
