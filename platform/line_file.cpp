// Line files written through plain descriptors: one write per line, nothing buffered, so a
// failure is seen on the line that caused it.
#include "platform/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vrk {
namespace {

// Bytes as written on every system: no line-end translation where the C library has a text
// mode, and no descriptor left to child processes where that can be asked for.
#if defined(O_BINARY)
constexpr int kBinary = O_BINARY;
#else
constexpr int kBinary = 0;
#endif
#if defined(O_CLOEXEC)
constexpr int kCloseOnExec = O_CLOEXEC;
#else
constexpr int kCloseOnExec = 0;
#endif

}  // namespace

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineFile::open(const std::string& path) {
  close();
  path_ = path;
  error_.clear();
  size_ = 0;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kBinary | kCloseOnExec, 0666);
  return fd_ >= 0 || fail(errno);
}

bool LineFile::writeLine(std::string_view text) {
  if (fd_ < 0) return false;
  std::string line(text);
  line += '\n';
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(fd_, line.data() + written, line.size() - written);
    if (count > 0) {
      written += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      const int code = count == 0 ? ENOSPC : errno;
      // A cut line would read as a wrong one: the file keeps only the whole lines (should
      // that fail too, the write's failure is the one reported).
      const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
      static_cast<void>(cut);
      return fail(code);
    }
  }
  size_ += static_cast<long long>(line.size());
  return true;
}

bool LineFile::close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool LineFile::fail(int code) {
  error_ = "cannot write " + path_ + ": " + std::strerror(code);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return false;
}

}  // namespace vrk
