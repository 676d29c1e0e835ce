// Sector runs for the generated scenes: a child process starts the engine headless as the
// program does, runs the sector mode and reports failures (through a pipe on POSIX systems,
// through its error output on Windows, where the child is this program started again).
#include "tools/vrkdata/tracks.h"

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

// Last: the system's macros reach none of the engine's headers.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vrk::data {
namespace {

constexpr char kSectorIni[] = "vrkdata-sector.ini";  // initialisation script of a sector run

// The child's work: the program's own start-up for "-sector" on the sector run's
// initialisation script in root, then the sector mode. Returns the exit status; a failure's
// report goes to report.
int runSectorInRoot(const std::string& root, std::string& report) {
  std::error_code failed;
  std::filesystem::current_path(root, failed);
  if (failed) {
    report = "cannot change to " + root + "\n";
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
    report = formatFatalReport(error);
  } catch (const std::exception& error) {
    report = std::string(error.what()) + "\n";
  }
  return 1;
}

#if defined(_WIN32)

// A command-line argument as the C runtime's parser reads it back: quoted, with the
// backslashes before a quote (and at the end) doubled.
std::wstring quotedArgument(const std::wstring& arg) {
  std::wstring text = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// This program again with kSectorRunOption and root, its output discarded and its error
// output (the report) read back; throws when it cannot start.
int runSectorChild(const std::string& root, std::string& report) {
  std::wstring self(32768, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (self.empty() || !::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    throw std::runtime_error("cannot create a pipe for the sector run");
  }
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = writeEnd;
  std::wstring command = quotedArgument(self) + L" " + std::filesystem::path(kSectorRunOption).wstring() + L" " +
                         quotedArgument(std::filesystem::path(root).wstring());
  PROCESS_INFORMATION child{};
  const bool started = ::CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &child);
  ::CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) ::CloseHandle(nul);
  if (!started) {
    ::CloseHandle(readEnd);
    throw std::runtime_error("cannot start the sector run");
  }
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) report.append(buffer, n);
  ::CloseHandle(readEnd);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  return static_cast<int>(status);
}

#else

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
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

// A fork of this process, its output discarded, runs the sector mode; the report comes back
// through a pipe.
int runSectorChild(const std::string& root, std::string& report) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("cannot create a pipe for the sector run");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
    std::string childReport;
    const int status = runSectorInRoot(root, childReport);
    writeAll(pipeEnds[1], childReport);
    ::close(pipeEnds[1]);
    ::_exit(status);  // no exit handlers: they belong to the parent
  }
  ::close(pipeEnds[1]);
  report = child > 0 ? readAll(pipeEnds[0]) : std::string("cannot start the sector run\n");
  ::close(pipeEnds[0]);
  int status = 0;
  const bool finished = child > 0 && ::waitpid(child, &status, 0) == child;
  return finished && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

#endif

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

  std::string message;
  const int status = runSectorChild(root, message);
  std::filesystem::remove(ini);
  if (status != 0) {
    std::filesystem::remove(track);
    throw std::runtime_error("sector mode on " + textureScriptDos + " failed:\n" + message);
  }
  std::vector<uint8_t> bytes = takeFile(track);
  if (bytes.empty()) throw std::runtime_error("sector mode on " + textureScriptDos + " wrote no track");
  return bytes;
}

int runSectorRun(const std::string& root) {
  std::string report;
  const int status = runSectorInRoot(root, report);
  std::fputs(report.c_str(), stderr);
  return status;
}

}  // namespace vrk::data
