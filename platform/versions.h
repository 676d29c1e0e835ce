// The project's version and the versions of the libraries linked into a program, for the
// --version answer of the program and the tools.
#pragma once

#include <string>
#include <vector>

namespace vrk {

// "libopenmpt X", "libpng X", "zlib X": the libraries every program links, as loaded.
std::vector<std::string> platformLibraryVersions();

// "PROGRAM VERSION" on the first line, then one line per library: those given (empty
// entries are left out) and those of platformLibraryVersions.
std::string versionText(const std::string& program, const std::vector<std::string>& moreLibraries = {});

}  // namespace vrk
