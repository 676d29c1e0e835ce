// Progress lines of the loaders.
#include "core/console.h"

#include <cstdarg>
#include <cstdio>

namespace vrk {
namespace {

bool gQuiet = false;

}  // namespace

void setConsoleQuiet(bool quiet) { gQuiet = quiet; }

bool consoleQuiet() { return gQuiet; }

void traceOut(const char* format, ...) {
  if (gQuiet) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

}  // namespace vrk
