// What every fuzz target shares. The readers take file names, so each run writes its
// input into a private temporary folder and calls the reader on that file, working inside
// the folder for the length of the run only (libFuzzer reads its corpus by relative names
// between runs). A fatal report is the readers' answer to bad input and ends the
// run quietly; anything else (a crash, a sanitizer report, a hang, an allocation past
// the limit) is a finding. The readers' console output goes to /dev/null.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/errors.h"

namespace vrk::fuzz {

inline std::filesystem::path& workFolder() {
  static std::filesystem::path folder;  // removed at exit
  return folder;
}

// Once per process: a fresh working folder and a silent standard output.
inline void prepareProcess() {
  if (!workFolder().empty()) return;
  char pattern[] = "/tmp/vrkfuzz-XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  workFolder() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
  });
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
}

// One run: prepares the process and works inside its folder until the end of the scope.
class Run {
 public:
  Run() : saved_(std::filesystem::current_path()) {
    prepareProcess();
    std::filesystem::current_path(workFolder());
  }
  ~Run() { std::filesystem::current_path(saved_); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

 private:
  std::filesystem::path saved_;
};

inline void writeInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// Runs one reader call; a fatal report is a correct end.
template <typename Call>
void runReader(Call&& call) {
  try {
    call();
  } catch (const FatalError&) {
  }
}

// Stops the run with a finding when an invariant the engine relies on does not hold.
inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace vrk::fuzz
