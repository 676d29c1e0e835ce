// vrkdata OUTDIR: writes the generated data set of the show into OUTDIR.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/out_dir_args.h"
#include "tools/vrkdata/generate.h"
#include "tools/vrkdata/tracks.h"

namespace {

constexpr const char* kHelp =
    "usage: vrkdata OUTDIR\n"
    "  writes the generated data set of the VRK show into OUTDIR (made when missing):\n"
    "  pictures, scenes with their texture scripts, tracks, tables, the debug font and the\n"
    "  four music modules. The same bytes on every run. Play it with vrk --data OUTDIR.\n"
    "  A folder whose name begins with '-' is written as ./-NAME.\n"
    "options:\n"
    "  --help     this text\n"
    "  --version  the version of vrkdata and of its libraries\n";

}  // namespace

// On Windows a sector-run request is handled first, so readOutDirArgs never refuses that option as
// unknown.
int main(int argc, char** argv) {
#if defined(_WIN32)
  // A sector run started by this program (Windows has no fork).
  if (argc == 3 && std::strcmp(argv[1], vrk::data::kSectorRunOption) == 0) return vrk::data::runSectorRun(argv[2]);
#endif
  const char* outDir = nullptr;
  const int status = vrk::readOutDirArgs(argc, argv, "vrkdata", kHelp, outDir);
  // -1 means go on; 0 after --help or --version and 2 after a usage error are returned as they
  // are.
  if (status >= 0) return status;
  const auto start = std::chrono::steady_clock::now();
  try {
    std::printf("vrkdata: generating the data set in %s\n", outDir);
    // Verbose, so each generation step prints a progress line between the first and last lines.
    const vrk::data::GenerateResult result = vrk::data::generateDataSet(outDir, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Bytes over 2^20: 5242880 bytes show as 5.0 MB.
    std::printf("vrkdata: %zu files, %.1f MB, %.1f s\n", result.files, result.bytes / 1048576.0, seconds);
  } catch (const std::exception& e) {
    // Any std::exception, such as a file that cannot be written, ends with status 1, apart from
    // the usage status 2.
    std::fprintf(stderr, "vrkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
