// Where the program reads the show's data. In order: the folder --data names; the current
// folder when it holds the initialisation script (VRK.INI, or the name -ini gives; a plain
// name in any letter case); the data
// folder the program was installed with, when it exists. Otherwise the current folder,
// where the show reports what it cannot open.
#pragma once

#include <string>
#include <vector>

namespace vrk {

// The folder to change to before anything is read, or "" to stay in the current one.
// dataOption: the value of --data ("" when not given); current: the current folder;
// installed: the installed data folder ("" when the build has none).
// initScript: the initialisation script's name.
std::string findDataFolder(const std::string& dataOption, const std::string& current, const std::string& installed,
                           const std::string& initScript = "VRK.INI");

// The initialisation script the show's arguments name: the element after the last "-ini"
// (as the show reads them), else VRK.INI.
std::string initScriptNamed(const std::vector<std::string>& args);

}  // namespace vrk
