// vrkmusic OUTDIR: writes the four generated music modules into OUTDIR.
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "platform/versions.h"
#include "tools/vrkmusic/music.h"

namespace {

constexpr const char* kUsage = "usage: vrkmusic OUTDIR\n";
constexpr const char* kHelp =
    "usage: vrkmusic OUTDIR\n"
    "  writes the four generated music modules of the show (vemo-1.xm to vemo-4.xm) into\n"
    "  OUTDIR (made when missing). A folder whose name begins with '-' is written as ./-NAME.\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the version of vrkmusic and of its libraries\n";

int usageError(const char* message, const char* argument) {
  std::fprintf(stderr, "vrkmusic: %s%s\n%s", message, argument, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* outDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(vrk::versionText("vrkmusic").c_str(), stdout);
      return 0;
    }
    if (argv[i][0] == '-') return usageError("unknown option ", argv[i]);
    if (outDir) return usageError("one output folder only, not also ", argv[i]);
    outDir = argv[i];
  }
  if (!outDir) return usageError("an output folder is needed", "");
  try {
    vrk::music::writeModules(outDir);
    for (int i = 1; i <= vrk::music::kModuleCount; ++i)
      std::printf("%s/%s\n", outDir, vrk::music::moduleFileName(i).c_str());
  } catch (const vrk::FatalError& e) {
    return vrk::reportFatal(e);
  }
  return 0;
}
