#include "program/data_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vrk {
namespace {

bool holdsInitScript(const std::string& folder) {
  std::error_code failed;
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    const std::string name = it->path().filename().string();
    constexpr std::string_view kInitScript = "VRK.INI";
    const bool match = std::equal(name.begin(), name.end(), kInitScript.begin(), kInitScript.end(), [](char a, char b) {
      return std::toupper(static_cast<unsigned char>(a)) == b;
    });
    if (match && it->is_regular_file(failed)) return true;
  }
  return false;
}

}  // namespace

std::string findDataFolder(const std::string& dataOption, const std::string& current, const std::string& installed) {
  if (!dataOption.empty()) return dataOption;
  if (holdsInitScript(current)) return "";
  std::error_code failed;
  if (!installed.empty() && std::filesystem::is_directory(installed, failed)) return installed;
  return "";
}

}  // namespace vrk
