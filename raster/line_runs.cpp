// The row kernel of the additive lines and its reference.
#include "raster/line_runs.h"

namespace vrk {

// Runs are applied one after another, so a pixel covered by two runs gets two touches; an empty
// run (first > last) skips its loop, and width goes unused.
void addLineRunsPlain(uint16_t* row, int32_t /*width*/, const PixelRun* runs, int count, int32_t intensity) {
  for (int i = 0; i < count; ++i) {
    for (int32_t x = runs[i].first; x <= runs[i].last; ++x) row[x] = addLineIntensity(row[x], intensity);
  }
}

void addLineRuns(uint16_t* row, int32_t width, const PixelRun* runs, int count, int32_t intensity) {
  // Counts 1 to 3 reach the compiled-count kernels; any other count, 0 included, takes the plain
  // loop, which does nothing for 0.
  switch (count) {
    case 1:
      line_kernel::addRuns<1>(row, width, runs, intensity);
      return;
    case 2:
      line_kernel::addRuns<2>(row, width, runs, intensity);
      return;
    case 3:
      line_kernel::addRuns<3>(row, width, runs, intensity);
      return;
    default:
      addLineRunsPlain(row, width, runs, count, intensity);
  }
}

}  // namespace vrk
