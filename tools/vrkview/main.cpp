// vrkview: renders frames of a scene to PNG pictures without a window.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/versions.h"
#include "tools/vrkview/viewer.h"

int main(int argc, char** argv) {
  using namespace vrk::view;
  // Drops the program name, so args holds only what follows it, as parseViewOptions expects.
  const std::vector<std::string> args(argv + 1, argv + argc);
  ViewOptions options;
  std::string error;
  if (!parseViewOptions(args, options, error)) {
    std::fprintf(stderr, "vrkview: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  // Help and version are looked at only after a successful parse. The parser returns as soon as it
  // meets either one, so arguments after it are never read.
  if (options.help) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (options.version) {
    std::fputs(vrk::versionText("vrkview").c_str(), stdout);
    return kExitOk;
  }
  return runViewer(options);
}
