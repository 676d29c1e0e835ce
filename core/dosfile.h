// Opening files by the DOS names the show and its data use. Backslashes become path
// separators, and where the exact name does not exist each path component is matched
// without regard to letter case ("SCENES\OEIL\OEILOPT2.3DS" finds scenes/oeil/oeilopt2.3ds).
// Every file the system opens goes through here.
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

// fopen through the resolver.
std::FILE* openDosFile(std::string_view name, const char* mode);

// gzopen through the resolver ("rb"); reads plain files too.
gzFile openDosGzFile(std::string_view name);

// Whole-file read through the resolver; false when the file cannot be opened.
bool readDosFile(std::string_view name, std::string& contents);

}  // namespace vrk
