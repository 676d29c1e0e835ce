// Sector runs for the generated scenes: a child process starts the engine headless as the
// program does, runs the sector mode and reports failures through a pipe.
#include "tools/vrkdata/tracks.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "core/errors.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "program/program.h"
#include "program/sector_mode.h"
#include "program/show_state.h"
#include "tools/vrkdata/generate.h"

namespace vrk::data {
namespace {

constexpr char kSectorIni[] = "vrkdata-sector.ini";  // initialisation script of a sector run

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The child: the program's own start-up for "-sector" on the sector run's initialisation
// script, then the sector mode.
int runSectorChild(const std::string& root, int reportFd) {
  const int devNull = ::open("/dev/null", O_WRONLY);
  if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
  if (::chdir(root.c_str()) != 0) {
    writeAll(reportFd, "cannot change to " + root + "\n");
    return 1;
  }
  try {
    resetShowState();
    configurePlatform(PlatformOptions{}, std::make_unique<HeadlessDisplay>());
    const char* const argv[] = {"vrk", "-sector", "-ini", kSectorIni, nullptr};
    startProgram(4, argv);
    runSectorMode();
    std::fflush(stdout);
    return 0;
  } catch (const FatalError& error) {
    writeAll(reportFd, formatFatalReport(error));
  } catch (const std::exception& error) {
    writeAll(reportFd, std::string(error.what()) + "\n");
  }
  return 1;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

std::vector<uint8_t> takeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace

std::vector<uint8_t> makeSectorTrack(const std::string& root, const std::string& textureScriptDos) {
  const std::filesystem::path ini = std::filesystem::path(root) / kSectorIni;
  const std::filesystem::path track = std::filesystem::path(root) / kSectorTrackName;
  {
    std::ofstream out(ini, std::ios::binary);
    out << initScript(textureScriptDos);
    if (!out) throw std::runtime_error("cannot write " + ini.string());
  }
  std::filesystem::remove(track);

  int report[2];
  if (::pipe(report) != 0) throw std::runtime_error("cannot create a pipe for the sector run");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    const int status = runSectorChild(root, report[1]);
    ::close(report[1]);
    ::_exit(status);  // no exit handlers: they belong to the parent
  }
  ::close(report[1]);
  const std::string message = child > 0 ? readAll(report[0]) : std::string("cannot start the sector run\n");
  ::close(report[0]);
  int status = 0;
  const bool finished = child > 0 && ::waitpid(child, &status, 0) == child;
  std::filesystem::remove(ini);
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::remove(track);
    throw std::runtime_error("sector mode on " + textureScriptDos + " failed:\n" + message);
  }
  std::vector<uint8_t> bytes = takeFile(track);
  if (bytes.empty()) throw std::runtime_error("sector mode on " + textureScriptDos + " wrote no track");
  return bytes;
}

}  // namespace vrk::data
