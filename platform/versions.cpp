// Versions for --version.
#include "platform/versions.h"

#include <libopenmpt/libopenmpt.h>
#include <png.h>
#include <zlib.h>

#include "vrk_version.h"

namespace vrk {

std::vector<std::string> platformLibraryVersions() {
  std::vector<std::string> lines;
  // openmpt_get_string may give null, printed as "?"; the text is copied into the line before it
  // is freed.
  const char* openmpt = openmpt_get_string("library_version");
  lines.push_back(std::string("libopenmpt ") + (openmpt ? openmpt : "?"));
  openmpt_free_string(openmpt);
  // The version of the libpng actually loaded, which may differ from the headers compiled against.
  lines.push_back(std::string("libpng ") + png_get_libpng_ver(nullptr));
  lines.push_back(std::string("zlib ") + zlibVersion());
  return lines;
}

std::string versionText(const std::string& program, const std::vector<std::string>& moreLibraries) {
  std::string text = program + " " VRK_VERSION "\n";
  // The caller's libraries come first, then the platform's: {"A", ""} gives the program line, "
  // A", then the libopenmpt, libpng and zlib lines, each indented by two spaces.
  std::vector<std::string> libraries = moreLibraries;
  for (const std::string& line : platformLibraryVersions()) libraries.push_back(line);
  for (const std::string& line : libraries) {
    if (!line.empty()) text += "  " + line + "\n";
  }
  return text;
}

}  // namespace vrk
