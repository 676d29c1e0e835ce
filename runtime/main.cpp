// Program entry: start-up, the show or the sector mode, shutdown.
#include <cstdio>

#include "runtime/errors.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  try {
    std::printf("VRK Engine - The BRISAN Vere Devudov\n");
    std::printf("Version 0.6\n");
  } catch (const vrk::FatalError& error) {
    return vrk::reportFatal(error);
  }
  return 0;
}
