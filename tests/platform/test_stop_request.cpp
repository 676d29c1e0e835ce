// Stop requests seen where ticks are delivered, stop signals, and the line files of the
// hash log and the step times.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/dosfile.h"
#include "platform/line_file.h"
#include "platform/platform.h"
#include "platform/stop_request.h"
#include "test_util.h"

namespace vrk {
namespace {

// Every point where time passes sees the request, once; a new configuration forgets it.
TEST(StopRequest, EveryTickDeliveryPointThrowsItOnce) {
  test::TempDir dir;
  test::writeFile(dir / "a.dat", "x");
  test::ScopedCurrentDir cwd(dir.path());
  const struct {
    const char* point;
    void (*deliver)();
  } cases[] = {
      {"retrace wait", [] { platformWaitRetrace(); }},
      {"frame", [] {
         const uint16_t frame[4] = {};
         platformPresent(reinterpret_cast<const uint8_t*>(frame), 2, 2, 15);
       }},
      {"music poll", [] { platformMusicPolled(); }},
      {"between steps", [] { platformCatchUp(); }},
      {"file read", [] {
         std::string contents;
         readDosFile("A.DAT", contents);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    resetPlatform();
    requestRunStop(255, "cannot write somewhere");
    requestRunStop(1, "a later request");  // the first one is kept
    try {
      c.deliver();
      ADD_FAILURE() << "no stop";
    } catch (const RunStopped& stop) {
      EXPECT_EQ(stop.status, 255);
      EXPECT_EQ(stop.reason, "cannot write somewhere");
    }
    EXPECT_NO_THROW(c.deliver());  // the wind-down passes delivery points undisturbed
  }
  resetPlatform();
  EXPECT_NO_THROW(platformWaitRetrace());
  resetPlatform();
}

// A stop signal is recorded by the handler and thrown at the next tick with the shell's
// status for it and the tick reached.
TEST(StopRequest, SignalIsSeenAtTheNextTick) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
  struct sigaction saved[4];
  for (int i = 0; i < 4; ++i) sigaction(signals[i], nullptr, &saved[i]);
  resetPlatform();
  installStopSignals();
  platformWaitRetrace();
  platformWaitRetrace();
  std::raise(SIGTERM);
  EXPECT_EQ(stopSignalReceived(), SIGTERM);
  try {
    platformWaitRetrace();
    ADD_FAILURE() << "no stop";
  } catch (const RunStopped& stop) {
    EXPECT_EQ(stop.status, 143);
    EXPECT_EQ(stop.reason, "interrupted by SIGTERM at tick 2");
  }
  for (int i = 0; i < 4; ++i) sigaction(signals[i], &saved[i], nullptr);
  forgetStopSignal();
  resetPlatform();
}

TEST(LineFile, FailuresNameTheFileAndTheReason) {
  test::TempDir dir;
  const struct {
    std::string path;
    bool opens;
    const char* reason;
  } cases[] = {
      {"/dev/full", true, "No space left on device"},
      {(dir / "none" / "log.txt").string(), false, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LineFile file;
    EXPECT_EQ(file.open(c.path), c.opens);
    if (c.opens) {
      EXPECT_FALSE(file.writeLine("1 0123456789abcdef"));
    }
    EXPECT_EQ(file.error(), "cannot write " + c.path + ": " + c.reason);
    EXPECT_FALSE(file.isOpen());
  }
}

TEST(LineFile, WholeLinesInOrder) {
  test::TempDir dir;
  LineFile file;
  ASSERT_TRUE(file.open((dir / "log.txt").string()));
  EXPECT_TRUE(file.writeLine("1 a"));
  EXPECT_TRUE(file.writeLine("2 b"));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(test::readFile(dir / "log.txt"), "1 a\n2 b\n");
}

}  // namespace
}  // namespace vrk
