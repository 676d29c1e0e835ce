// Opening files by the DOS names the show and its data use. Backslashes become path
// separators, and where the exact name does not exist each path component is matched
// without regard to letter case ("SCENES\OEIL\OEILOPT2.3DS" finds scenes/oeil/oeilopt2.3ds).
// Every file the system opens goes through here. A name that exists but is not a regular
// file (a folder) cannot be opened for reading: the caller gets its open-failure report.
// Reading files takes time: the clock is told of every opening for reading and of every
// block read, so that ticks fall due during loads where they would have.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <zlib.h>

namespace vrk {

// The path on disk for a DOS name: the exact name when it exists, else the first
// case-insensitive match of each component, else the name with separators converted
// (so that creating a new file uses the name as given).
std::string resolveDosPath(std::string_view name);

// What the file-activity hook is told.
enum class FileActivity {
  Opened,  // a file was opened for reading
  Read,    // a block of a file was read
};
using FileActivityHook = void (*)(FileActivity activity);

// Installs the hook told of file activity (nullptr: none); returns the one it replaces.
FileActivityHook setFileActivityHook(FileActivityHook hook);
// Tells the installed hook; readers call it once per block they read.
void noteFileActivity(FileActivity activity);

// fopen through the resolver; modes that read refuse what is not a regular file.
std::FILE* openDosFile(std::string_view name, const char* mode);

// gzopen through the resolver ("rb"); reads plain files too, refuses what is not a
// regular file.
gzFile openDosGzFile(std::string_view name);
// Both openings end with the allocation failure report ("malloc failure - file buffer of
// NAME") when the file could not be opened for want of memory.

// The last opening for reading through here, when it failed: the path looked for (absolute)
// and why ("not found", "a folder, not a file" or the system's reason). Both are empty
// after an opening that succeeded.
struct OpenFailure {
  std::string path;
  std::string reason;
};
const OpenFailure& lastOpenFailure();

// After a failed gzread of the file named name: zlib running out of memory is an allocation
// failure ("malloc failure - zlib stream of NAME"), not a damaged file.
void checkGzMemory(gzFile file, std::string_view name);

// Whole-file read through the resolver; false when the file cannot be opened.
bool readDosFile(std::string_view name, std::string& contents);

}  // namespace vrk
