// Shared helpers for the tests: fixture files, temporary directories, file writing, runs
// of the programs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace vrk::test {

// A file of tests/fixtures: real files made by other programs (listed with their origin
// and licence in tests/fixtures/MANIFEST.txt), e.g. fixturePath("pcx/allegro_planet.pcx").
inline std::filesystem::path fixturePath(std::string_view relative) {
  return std::filesystem::path(VRK_FIXTURE_DIR) / relative;
}

// A fresh directory under the system's temporary folder, removed at scope end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrktest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Changes the working directory for the scope (the system opens files relative to it).
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDir() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a program run from a test printed and how it ended.
struct ProgramRun {
  int status = -1;   // exit status, -1 when it did not exit normally
  std::string out;   // standard output
  std::string err;   // standard error
};

// Runs program with the arguments (each quoted) in directory, without standard input.
inline ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& directory) {
  auto quote = [](const std::string& text) { return "'" + text + "'"; };
  TempDir capture;
  std::string command = "cd " + quote(directory.string()) + " && " + quote(program.string());
  for (const std::string& argument : arguments) command += " " + quote(argument);
  command += " >" + quote((capture / "out").string()) + " 2>" + quote((capture / "err").string()) + " </dev/null";
  const int wait = std::system(command.c_str());
  return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, readFile(capture / "out"), readFile(capture / "err")};
}

// The show program of this build.
inline std::filesystem::path vrkProgramPath() { return std::filesystem::path(VRK_BINARY_DIR) / "vrk"; }

}  // namespace vrk::test
