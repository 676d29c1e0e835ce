// vrkdata OUTDIR: writes the generated data set of the show into OUTDIR.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/versions.h"
#include "tools/vrkdata/generate.h"

namespace {

constexpr const char* kUsage = "usage: vrkdata OUTDIR\n";
constexpr const char* kHelp =
    "usage: vrkdata OUTDIR\n"
    "  writes the generated data set of the VRK show into OUTDIR (made when missing):\n"
    "  pictures, scenes with their texture scripts, tracks, tables, the debug font and the\n"
    "  four music modules. The same bytes on every run. Play it with vrk --data OUTDIR.\n"
    "  A folder whose name begins with '-' is written as ./-NAME.\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the version of vrkdata and of its libraries\n";

int usageError(const char* message, const char* argument) {
  std::fprintf(stderr, "vrkdata: %s%s\n%s", message, argument, kUsage);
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
      std::fputs(vrk::versionText("vrkdata").c_str(), stdout);
      return 0;
    }
    if (argv[i][0] == '-') return usageError("unknown option ", argv[i]);
    if (outDir) return usageError("one output folder only, not also ", argv[i]);
    outDir = argv[i];
  }
  if (!outDir) return usageError("an output folder is needed", "");
  const auto start = std::chrono::steady_clock::now();
  try {
    std::printf("vrkdata: generating the data set in %s\n", outDir);
    const vrk::data::GenerateResult result = vrk::data::generateDataSet(outDir, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("vrkdata: %zu files, %.1f MB, %.1f s\n", result.files, result.bytes / 1048576.0, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vrkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
