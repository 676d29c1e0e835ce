// Music glue over the sound kit.
#include "runtime/music.h"

#include <cstdio>
#include <new>

#include "core/dosfile.h"
#include "core/errors.h"
#include "core/timer.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "runtime/tick.h"

namespace vrk {

int soundStarted = 0;
int refreshRate = 0;
int musicStatusRead = 0;
uint32_t musicPosition = 0;
uint32_t musicPattern = 0;
uint32_t musicRow = 0;
uint32_t musicSync = 0;
KitModule* musicModule = nullptr;
KitPlay* musicPlayHandle = nullptr;

namespace {

constexpr unsigned kAmplificationPercent = 400;

// The message is the kit's text for its last error code, wrapped in the fatal report.
[[noreturn]] void soundError() { fatalErrorf("MIDAS error: %s\n", kitErrorMessage(kitLastError())); }

void check(bool ok) {
  if (!ok) soundError();
}

}  // namespace

void requireFile(const char* fileName) {
  std::FILE* file = openDosFile(fileName, "rb");
  if (!file) fatalErrorf("File %s does not exist\n", fileName);
  std::fclose(file);
}

void prepareModule(const char* fileName) {
  // The file is checked before the kit is started, so a missing module fails with the file message
  // instead of a kit error.
  requireFile(fileName);
  if (soundStarted == 0) {
    check(kitStartup());
    // A false result with no kit error code means the set-up screen was left by the user. That
    // case gets its own report rather than a kit error.
    if (!kitConfig()) {
      if (kitLastError() != 0) soundError();
      fatalError("User exit!\n");
    }
    const unsigned rate = kitGetDisplayRefreshRate();
    // A display rate of 0 from the kit falls back to kDefaultRefreshRate, so the tick is never
    // installed at 0 millihertz.
    refreshRate = rate != 0 ? static_cast<int>(rate) : kDefaultRefreshRate;
    check(kitInit());
    soundStarted = 1;
  }
  // The hook is emptied before the callback is installed, so the first ticks of the new block do
  // not run the previous part's hook.
  tickHook = emptyTickHook;
  check(kitSetTimerCallbacks(static_cast<unsigned>(refreshRate), true, onTick, nullptr, nullptr));
  // An allocation failure inside the kit's loader becomes a fatal report naming the module.
  try {
    musicModule = kitLoadModule(fileName);
  } catch (const std::bad_alloc&) {
    fatalErrorf("malloc failure - module %s in prepareModule\n", fileName);
  }
  if (!musicModule) soundError();
  tickHook = emptyTickHook;
}

void playModule() {
  musicPlayHandle = kitPlayModule(musicModule, true);
  if (!musicPlayHandle) soundError();
  check(kitSetAmplification(kAmplificationPercent));
  // The parts' first test of a new block must not see the stopped module's last status.
  KitPlayStatus start{};
  check(kitGetStartStatus(musicModule, &start));
  musicPosition = start.position;
  musicPattern = start.pattern;
  musicRow = start.row;
}

void stopModule() {
  // This needs playModule to have run since prepareModule, because it stops musicPlayHandle. It
  // also removes the callback that prepareModule installs on every call.
  check(kitStopModule(musicPlayHandle));
  check(kitFreeModule(musicModule));
  musicModule = nullptr;
  check(kitRemoveTimerCallbacks());
}

void closeSound() {
  check(kitClose());
  musicModule = nullptr;  // the kit freed whatever was still loaded
}

uint32_t pollMusicStatus() {
  // The flag set next records that the status has been read since engineInit.
  platformMusicPolled();
  musicStatusRead = 1;
  KitPlayStatus status{};
  check(kitGetPlayStatus(musicPlayHandle, &status));
  musicPosition = status.position;
  musicPattern = status.pattern;
  musicRow = status.row;
  musicSync = status.syncInfo;
  return musicSync;
}

void resetMusic() {
  // This shuts the kit down so the next prepareModule starts it again from scratch.
  resetSoundKit();
  soundStarted = 0;
  refreshRate = 0;
  musicStatusRead = 0;
  musicPosition = musicPattern = musicRow = musicSync = 0;
  musicModule = nullptr;
  musicPlayHandle = nullptr;
}

}  // namespace vrk
