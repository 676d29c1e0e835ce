// The data folder lookup: --data first, then a current folder holding VRK.INI in any case,
// then the installed data folder when it exists, else the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program/data_folder.h"
#include "test_util.h"

namespace vrk {
namespace {

struct DataFolderCase {
  const char* name;
  const char* option;       // --data value
  const char* currentFile;  // a file written into the current folder ("" none)
  bool installedExists;     // whether the installed data folder exists
  const char* expected;     // "current" (stay), "installed", or the option's value
};

TEST(DataFolder, SearchOrder) {
  const DataFolderCase cases[] = {
      {"option wins over everything", "elsewhere", "VRK.INI", true, "elsewhere"},
      {"current folder with VRK.INI", "", "VRK.INI", true, "current"},
      {"current folder with vrk.ini", "", "vrk.ini", true, "current"},
      {"current folder with Vrk.Ini", "", "Vrk.Ini", true, "current"},
      {"other files are not data", "", "VRK.INI.bak", true, "installed"},
      {"empty current folder", "", "", true, "installed"},
      {"no installed folder", "", "", false, "current"},
  };
  for (const DataFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir current;
    test::TempDir installedRoot;
    const std::string installed = (installedRoot / "share-vrk").string();
    if (c.installedExists) std::filesystem::create_directory(installed);
    if (*c.currentFile) test::writeFile(current / c.currentFile, "/* settings */\n");
    std::string expected = c.expected;
    if (expected == "current") expected = "";
    if (expected == "installed") expected = installed;
    EXPECT_EQ(findDataFolder(c.option, current.path().string(), installed), expected);
  }
}

TEST(DataFolder, FolderNamedVrkIniIsNoData) {
  test::TempDir current;
  std::filesystem::create_directory(current / "VRK.INI");
  EXPECT_EQ(findDataFolder("", current.path().string(), ""), "");
  test::TempDir installed;
  EXPECT_EQ(findDataFolder("", current.path().string(), installed.path().string()), installed.path().string());
}

// A script named with -ini is looked for in the current folder first, as VRK.INI is.
TEST(DataFolder, InitScriptNamedOnTheCommandLine) {
  test::TempDir current;
  test::TempDir installed;
  test::writeFile(current / "other.ini", "/* settings */\n");
  std::filesystem::create_directory(current / "sub");
  test::writeFile(current / "sub" / "deep.ini", "/* settings */\n");
  const std::string here = current.path().string(), there = installed.path().string();
  EXPECT_EQ(findDataFolder("", here, there, "other.ini"), "");
  EXPECT_EQ(findDataFolder("", here, there, "OTHER.INI"), "");
  EXPECT_EQ(findDataFolder("", here, there, "sub/deep.ini"), "");
  EXPECT_EQ(findDataFolder("", here, there, "VRK.INI"), there);
  EXPECT_EQ(findDataFolder("", here, there, "missing.ini"), there);
  EXPECT_EQ(findDataFolder("elsewhere", here, there, "other.ini"), "elsewhere");

  EXPECT_EQ(initScriptNamed({"vrk"}), "VRK.INI");
  EXPECT_EQ(initScriptNamed({"vrk", "-ini", "a.ini", "-ns", "-ini", "b.ini"}), "b.ini");
  EXPECT_EQ(initScriptNamed({"vrk", "-ns", "-ini"}), "VRK.INI");
}

}  // namespace
}  // namespace vrk
