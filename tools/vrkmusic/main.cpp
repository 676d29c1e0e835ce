// vrkmusic OUTDIR: writes the four generated music modules into OUTDIR.
#include <cstdio>

#include "core/errors.h"
#include "tools/out_dir_args.h"
#include "tools/vrkmusic/music.h"

namespace {

constexpr const char* kHelp =
    "usage: vrkmusic OUTDIR\n"
    "  writes the four generated music modules of the show (vemo-1.xm to vemo-4.xm) into\n"
    "  OUTDIR (made when missing). A folder whose name begins with '-' is written as ./-NAME.\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the version of vrkmusic and of its libraries\n";

}  // namespace

int main(int argc, char** argv) {
  const char* outDir = nullptr;
  const int status = vrk::readOutDirArgs(argc, argv, "vrkmusic", kHelp, outDir);
  // A non-negative status ends the program with that status; only a negative one goes on to
  // writing, with outDir filled in.
  if (status >= 0) return status;
  try {
    // Every module is written before any path is printed, so the list appears only after all files
    // succeeded; a failed write throws vrk::FatalError.
    vrk::music::writeModules(outDir);
    for (int i = 1; i <= vrk::music::kModuleCount; ++i)
      std::printf("%s/%s\n", outDir, vrk::music::moduleFileName(i).c_str());
  } catch (const vrk::FatalError& e) {
    // The status reportFatal returns becomes the exit code.
    return vrk::reportFatal(e);
  }
  return 0;
}
