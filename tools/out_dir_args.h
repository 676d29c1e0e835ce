// The command line of a tool that writes into one output folder: "TOOL OUTDIR", --help and
// --version answered, any other argument beginning with '-' refused with the usage line.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/versions.h"

namespace vrk {

// Sets outDir and returns -1 when the tool is to go on; otherwise the status to exit with
// (0 after --help or --version, 2 after a usage error).
inline int readOutDirArgs(int argc, char** argv, const char* tool, const char* help, const char*& outDir) {
  auto usageError = [tool](const char* message, const char* argument) {
    std::fprintf(stderr, "%s: %s%s\nusage: %s OUTDIR\n", tool, message, argument, tool);
    return 2;
  };
  outDir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(help, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(versionText(tool).c_str(), stdout);
      return 0;
    }
    if (argv[i][0] == '-') return usageError("unknown option ", argv[i]);
    if (outDir) return usageError("one output folder only, not also ", argv[i]);
    outDir = argv[i];
  }
  return outDir ? -1 : usageError("an output folder is needed", "");
}

}  // namespace vrk
