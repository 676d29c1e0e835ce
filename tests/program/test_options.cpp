// This port's options read through their one table, the help text made from it, the
// screenshot folder and the window settings kept between runs.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program/options.h"
#include "test_util.h"

namespace vrk {
namespace {

// Sets (or, given nullopt, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Every option the help text lists is one the parser takes: both read the same table.
TEST(Options, HelpListsWhatTheParserTakes) {
  std::istringstream lines(modernHelpText());
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    if (!line.starts_with("  --")) continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    SCOPED_TRACE(name);
    ++listed;
    std::vector<std::string> args = {"vrk", name, "1"};
    ModernOptions options;
    std::string error;
    extractModernOptions(args, options, error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
  }
  EXPECT_EQ(listed, 22);  // every row but the aliases --help-all and --vsync
  for (const char* name : {"--help", "--help-all"}) {
    std::vector<std::string> args = {"vrk", name};
    ModernOptions options;
    std::string error;
    ASSERT_TRUE(extractModernOptions(args, options, error)) << error;
    EXPECT_TRUE(options.help);
  }
}

// Only absolute folders: relative values in the environment or in user-dirs.dirs are
// ignored, and without HOME the home is the password database's.
TEST(Options, ScreenshotFolder) {
  test::TempDir home;
  test::writeFile(home / "config" / "user-dirs.dirs",
                  "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  test::writeFile(home / "relative" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"pics\"\n");
  test::writeFile(home / "absolute" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shots\"\n");
  const std::string h = home.path().string();
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user && user->pw_dir);
  const std::string database = user->pw_dir;
  struct Case {
    const char* name;
    std::string shots;
    std::optional<std::string> homeEnv, pictures, config;
    std::string expected;
  } cases[] = {
      {"--shots", "/tmp/mine", h, "/srv/pictures", h + "/config", "/tmp/mine"},
      {"environment", "", h, "/srv/pictures", h + "/config", "/srv/pictures/vrk"},
      {"user-dirs.dirs", "", h, std::nullopt, h + "/config", h + "/Bilder/vrk"},
      {"no user-dirs.dirs", "", h, std::nullopt, h + "/nothing", h + "/Pictures/vrk"},
      {"absolute in user-dirs.dirs", "", h, std::nullopt, h + "/absolute", "/srv/shots/vrk"},
      {"relative environment", "", h, "pics", h + "/config", h + "/Bilder/vrk"},
      {"relative in user-dirs.dirs", "", h, std::nullopt, h + "/relative", h + "/Pictures/vrk"},
      {"HOME unset", "", std::nullopt, std::nullopt, h + "/nothing", database + "/Pictures/vrk"},
      {"HOME relative", "", "here", std::nullopt, h + "/nothing", database + "/Pictures/vrk"},
      {"$HOME in user-dirs.dirs, HOME unset", "", std::nullopt, std::nullopt, h + "/config", database + "/Bilder/vrk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv homeEnv("HOME", c.homeEnv);
    ScopedEnv pictures("XDG_PICTURES_DIR", c.pictures);
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ModernOptions options;
    options.shots = c.shots;
    EXPECT_EQ(screenshotFolder(options), c.expected);
  }
}

// The window as it was left comes back unless the command line says otherwise.
TEST(Options, WindowSettingsKeptBetweenRuns) {
  test::TempDir config;
  ScopedEnv configEnv("XDG_CONFIG_HOME", config.path().string());
  const std::string path = windowSettingsPath();
  EXPECT_EQ(path, (config / "vrk" / "settings").string());

  ModernOptions none;
  applyWindowSettings(none);  // no file yet: the defaults
  EXPECT_EQ(none.scale, 3);
  EXPECT_FALSE(none.fullscreen);

  std::string error;
  ASSERT_TRUE(writeWindowSettings(path, {5, true}, error)) << error;
  struct Case {
    std::vector<std::string> args;
    int scale;
    bool fullscreen;
  } cases[] = {
      {{"vrk"}, 5, true},
      {{"vrk", "--scale", "2"}, 2, true},
      {{"vrk", "--fullscreen", "--scale=4"}, 4, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ModernOptions options;
    ASSERT_TRUE(extractModernOptions(c.args, options, error)) << error;
    applyWindowSettings(options);
    EXPECT_EQ(options.scale, c.scale);
    EXPECT_EQ(options.fullscreen, c.fullscreen);
  }
  // A file with values out of range keeps the defaults for them.
  test::writeFile(path, "scale 99\nfullscreen 0\n");
  WindowSettings read;
  ASSERT_TRUE(readWindowSettings(path, read));
  EXPECT_EQ(read.scale, 3);
  EXPECT_FALSE(read.fullscreen);
}

// Settings come only from a regular file: a FIFO (which would wait for a writer) or a folder
// is ignored; a write that fails gives its reason.
TEST(Options, WindowSettingsOnlyFromARegularFile) {
  test::TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  for (const std::string& path : {fifo, (dir / "folder").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    WindowSettings read;
    EXPECT_FALSE(readWindowSettings(path, read));
    std::string error;
    EXPECT_FALSE(writeWindowSettings(path, {2, false}, error));
    EXPECT_EQ(error, "cannot write " + path + ": not a regular file");
  }
  std::string error;
  test::writeFile(dir / "taken", "");
  EXPECT_FALSE(writeWindowSettings((dir / "taken" / "settings").string(), {2, false}, error));
  EXPECT_EQ(error, "cannot write " + (dir / "taken" / "settings").string() + ": Not a directory");
}

}  // namespace
}  // namespace vrk
