// vrkdata OUTDIR: writes the generated data set of the show into OUTDIR.
#include <chrono>
#include <cstdio>
#include <exception>

#include "tools/vrkdata/generate.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrkdata OUTDIR\n  writes the generated data set of the VRK show into OUTDIR\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    std::printf("vrkdata: generating the data set in %s\n", argv[1]);
    const vrk::data::GenerateResult result = vrk::data::generateDataSet(argv[1], true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("vrkdata: %zu files, %.1f MB, %.1f s\n", result.files, result.bytes / 1048576.0, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vrkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
