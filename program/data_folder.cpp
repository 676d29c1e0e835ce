/*
 * Decides which folder the show reads its data from. initScriptNamed takes the script's name from
 * the show's arguments. findDataFolder tries the --data value first, then the current folder if
 * holdsInitScript finds the script there, then the installed folder if it exists.
 */
#include "program/data_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace vrk {
namespace {

bool sameNameAnyCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

// The folder holds the script as a regular file: a plain name in any letter case, a name
// with a folder in it as written.
bool holdsInitScript(const std::string& folder, const std::string& script) {
  std::error_code failed;
  if (script.find('/') != std::string::npos) return std::filesystem::is_regular_file(std::filesystem::path(folder) / script, failed);
  // An error opening or stepping through the folder ends the scan with false.
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (sameNameAnyCase(it->path().filename().string(), script) && it->is_regular_file(failed)) return true;
  }
  return false;
}

}  // namespace

std::string initScriptNamed(const std::vector<std::string>& args) {
  std::string script = "VRK.INI";
  // Skips the program name and stops one short, so a final -ini with no name is ignored; with -ini
  // A.INI -ini B.INI the last one, B.INI, wins.
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "-ini") script = args[i + 1];
  }
  return script;
}

std::string findDataFolder(const std::string& dataOption, const std::string& current, const std::string& installed,
                           const std::string& initScript) {
  if (!dataOption.empty()) return dataOption;
  if (holdsInitScript(current, initScript)) return "";
  std::error_code failed;
  if (!installed.empty() && std::filesystem::is_directory(installed, failed)) return installed;
  return "";
}

}  // namespace vrk
