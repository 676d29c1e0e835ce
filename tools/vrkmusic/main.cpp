// vrkmusic OUTDIR: writes the four generated music modules into OUTDIR.
#include <cstdio>

#include "core/errors.h"
#include "tools/vrkmusic/music.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrkmusic OUTDIR\n");
    return 2;
  }
  try {
    vrk::music::writeModules(argv[1]);
    for (int i = 1; i <= vrk::music::kModuleCount; ++i)
      std::printf("%s/%s\n", argv[1], vrk::music::moduleFileName(i).c_str());
  } catch (const vrk::FatalError& e) {
    return vrk::reportFatal(e);
  }
  return 0;
}
