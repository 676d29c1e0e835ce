// Resolution of DOS file names on a case-sensitive file system.
#include "core/dosfile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/errors.h"

namespace vrk {
namespace {

FileActivityHook gFileActivityHook = nullptr;  // told of openings and reads, if installed
OpenFailure gLastOpenFailure;                  // the last opening for reading, when it failed

// Remembers the outcome of an opening for reading of path (errno holds the reason).
void noteOpening(const std::string& path, bool opened) {
  if (opened) {
    gLastOpenFailure = OpenFailure{};
    noteFileActivity(FileActivity::Opened);
    return;
  }
  const int reason = errno;
  std::error_code ignored;
  gLastOpenFailure.path = std::filesystem::absolute(path, ignored).lexically_normal().string();
  gLastOpenFailure.reason = reason == ENOENT   ? "not found"
                            : reason == EISDIR ? "a folder, not a file"
                                               : std::strerror(reason);
}

// False (errno EISDIR) when path names something that exists but is not a regular file.
bool regularOrMissing(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  errno = EISDIR;
  return false;
}

bool pathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// A folder opens for reading on this system but reads as nothing; where a file is wanted
// it counts as a file that cannot be opened, as on the show's own system.
// Splits on '/' keeping empty leading component for absolute paths.
std::vector<std::string> splitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '/') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

// The entry of directory whose name equals component without regard to case.
bool findCaseInsensitive(const std::string& directory, const std::string& component, std::string& found) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return false;
  bool matched = false;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      matched = true;
      break;
    }
  }
  ::closedir(dir);
  return matched;
}

}  // namespace

std::string resolveDosPath(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || pathExists(path)) return path;

  const std::vector<std::string> parts = splitComponents(path);
  std::string resolved;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (i == 0 && part.empty()) continue;  // absolute path: start at "/"
    const std::string directory = (i == 0) ? std::string() : (resolved.empty() ? std::string("/") : resolved);
    std::string next = part;
    if (!part.empty() && part != "." && part != "..") {
      const std::string candidate = directory.empty() ? part : (directory == "/" ? "/" + part : directory + "/" + part);
      if (!pathExists(candidate)) {
        std::string found;
        if (!findCaseInsensitive(directory, part, found)) return path;
        next = found;
      }
    }
    if (i == 0) {
      resolved = next;
    } else if (resolved.empty()) {
      resolved = "/" + next;
    } else if (resolved == "/") {
      resolved += next;
    } else {
      resolved += "/" + next;
    }
  }
  return resolved;
}

FileActivityHook setFileActivityHook(FileActivityHook hook) {
  const FileActivityHook previous = gFileActivityHook;
  gFileActivityHook = hook;
  return previous;
}

const OpenFailure& lastOpenFailure() { return gLastOpenFailure; }

void noteFileActivity(FileActivity activity) {
  if (gFileActivityHook) gFileActivityHook(activity);
}

// An opening that failed for want of memory (its buffers) is an allocation failure, not a
// missing file.
void checkOpenMemory(const void* opened, std::string_view name) {
  if (!opened && errno == ENOMEM) {
    fatalErrorf("malloc failure - file buffer of %.*s\n", static_cast<int>(name.size()), name.data());
  }
}

std::FILE* openDosFile(std::string_view name, const char* mode) {
  const std::string path = resolveDosPath(name);
  errno = 0;
  if (mode[0] != 'r') {
    std::FILE* file = std::fopen(path.c_str(), mode);
    checkOpenMemory(file, name);
    return file;
  }
  std::FILE* file = regularOrMissing(path) ? std::fopen(path.c_str(), mode) : nullptr;
  checkOpenMemory(file, name);
  noteOpening(path, file != nullptr);
  return file;
}

gzFile openDosGzFile(std::string_view name) {
  const std::string path = resolveDosPath(name);
  errno = 0;
  gzFile file = regularOrMissing(path) ? gzopen(path.c_str(), "rb") : nullptr;
  checkOpenMemory(file, name);
  noteOpening(path, file != nullptr);
  return file;
}

void checkGzMemory(gzFile file, std::string_view name) {
  int code = Z_OK;
  gzerror(file, &code);
  if (code == Z_MEM_ERROR) {
    fatalErrorf("malloc failure - zlib stream of %.*s\n", static_cast<int>(name.size()), name.data());
  }
}

bool readDosFile(std::string_view name, std::string& contents) {
  std::FILE* file = openDosFile(name, "rb");
  if (!file) return false;
  contents.clear();
  char buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    contents.append(buffer, count);
    noteFileActivity(FileActivity::Read);
  }
  std::fclose(file);
  return true;
}

}  // namespace vrk
