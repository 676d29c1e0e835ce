// The command line of this port's options (arguments separated by NUL bytes) and the window
// settings file the program keeps for its user.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "program/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  std::vector<std::string> args = {"vrk"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  args.push_back(arg);
  ModernOptions options;
  std::string error;
  extractModernOptions(args, options, error);

  fuzz::writeInput("settings", data, size);
  WindowSettings settings;
  readWindowSettings("settings", settings);
  return 0;
}
