// DOS names resolve on a case-sensitive file system.
#include <gtest/gtest.h>

#include "core/dosfile.h"
#include "test_util.h"

namespace vrk {
namespace {

// Backslashes become slashes and each component is matched case-insensitively against what exists
// on disk. A component with no match, such as "missing.vpk" or "nodir", is kept as written.
TEST(DosFile, ResolvesBackslashesAndLetterCase) {
  test::TempDir dir;
  test::writeFile(dir / "scenes/oeil/oeilopt2.3ds", "scene");
  test::writeFile(dir / "datas/Pic001.VPK", "pic");
  test::writeFile(dir / "VRK.INI", "ini");
  // Relative DOS names in this test resolve inside the temporary directory.
  test::ScopedCurrentDir cwd(dir.path());

  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"SCENES\\OEIL\\OEILOPT2.3DS", "scenes/oeil/oeilopt2.3ds"},
      {"scenes\\oeil\\oeilopt2.3ds", "scenes/oeil/oeilopt2.3ds"},
      {"datas\\pic001.vpk", "datas/Pic001.VPK"},
      {"vrk.ini", "VRK.INI"},
      {"VRK.INI", "VRK.INI"},
      {"datas\\missing.vpk", "datas/missing.vpk"},
      {"nodir\\x.vpk", "nodir/x.vpk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveDosPath(c.name), c.expected);
  }

  std::string contents;
  ASSERT_TRUE(readDosFile("SCENES\\OEIL\\OEILOPT2.3DS", contents));
  EXPECT_EQ(contents, "scene");
  EXPECT_FALSE(readDosFile("datas\\none.vpk", contents));
}

// A directory whose name matches is refused by all three readers, while a file beneath it still
// reads.
TEST(DosFile, FoldersAreNotOpenedForReading) {
  test::TempDir dir;
  test::writeFile(dir / "datas/pic.vpk", "pic");
  test::ScopedCurrentDir cwd(dir.path());
  std::string contents;
  EXPECT_FALSE(readDosFile("DATAS", contents));
  EXPECT_EQ(openDosFile("datas", "r"), nullptr);
  EXPECT_EQ(openDosGzFile("datas"), nullptr);
  EXPECT_TRUE(readDosFile("DATAS\\PIC.VPK", contents));
}

TEST(DosFile, ResolvesAbsolutePathsCaseInsensitively) {
  test::TempDir dir;
  test::writeFile(dir / "Data/File.TXT", "x");
  // Only the last two components differ in case from the disk; the temporary directory's own path
  // is given exactly as it is.
  const std::string upper = (dir.path() / "DATA" / "file.txt").string();
  EXPECT_EQ(resolveDosPath(upper), (dir.path() / "Data/File.TXT").string());
}

}  // namespace
}  // namespace vrk
