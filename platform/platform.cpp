// Display and clock selection, tick delivery on the main thread, key holds.
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/dosfile.h"
#include "core/errors.h"
#include "core/timer.h"
#include "platform/host_time.h"
#include "platform/line_file.h"
#include "platform/page_hooks.h"
#include "platform/sound_kit.h"
#include "platform/stop_request.h"

namespace vrk {
namespace {

// Escape as the show sees it (see platformPartStarting): one press, and whether the part
// that starts now sees it.
struct EscapeLatch {
  bool down = false;       // the key (or a hold) is down, seen by the show or not
  int64_t downSince = 0;   // tick the press began
  bool endedPart = false;  // a part ended while this press was down
  bool masked = false;     // the part running sees the key up until the press is held or over
};

struct PlatformState {
  PlatformOptions options;                 // chosen at start-up
  std::unique_ptr<Display> display;        // where frames go
  int64_t ticks = 0;                       // display refreshes since start-up
  int64_t framesPresented = 0;             // platformPresent calls since start-up
  std::shared_ptr<HostTime> host;          // the clock and waits of where the program runs
  std::shared_ptr<RealTime> time;          // real clock's time source: the host's unless a test gives one
  bool retraceSincePresent = false;        // a waitRetrace delivered this frame's tick
  int64_t ticksAtPresent = 0;              // ticks when the last frame was presented
  int64_t nextTick = 0;                    // real clock: when the next tick falls due (ns)
  bool keyboardInstalled = false;          // keyState is written only while installed
  bool closeRequested = false;             // the window was closed: Escape stays held
  std::vector<KeyEvent> pendingEvents;     // key transitions for the set-up screen
  std::vector<bool> holdActive;            // per scripted hold: applied at the last check
  LineFile hashLog;                        // --frame-hashes: open while configured
  EscapeLatch escape;                      // Escape's press and its mask
  bool suspended = false;                  // steps before the starting part: nothing shown
  bool paused = false;                     // the viewer paused the show: no ticks
  std::string partName;                    // the part being played
  std::vector<uint8_t> shownFrame;         // the frame in the window, for the screenshot key
  int shownWidth = 0, shownHeight = 0, shownBpp = 15;  // its size and depth
};

PlatformState gPlatform;

int64_t tickPeriod() {
  unsigned rate = kitTimerRate();
  if (rate == 0) rate = kDefaultRefreshRate;
  return static_cast<int64_t>(1'000'000'000'000LL / rate);
}

int64_t now() { return gPlatform.time->nowNanoseconds(); }

// The host's clock and waits, made at first use.
const std::shared_ptr<HostTime>& host() {
  if (!gPlatform.host) gPlatform.host = createHostTime();
  return gPlatform.host;
}

// Before the key events and holds of a moment are applied: keyState holds Escape as it is.
void unmaskEscape() {
  if (gPlatform.escape.masked) keyState[kKeyEscape] = 1;
}

// After them: notes a new press of Escape, ends the mask when the press is over or has been
// held kEscapeTapTicks (or the window closed), and hides the key while the mask lasts.
void latchEscape() {
  if (!gPlatform.keyboardInstalled) return;
  EscapeLatch& escape = gPlatform.escape;
  const bool down = keyState[kKeyEscape] != 0;
  if (down && !escape.down) {
    escape.downSince = gPlatform.ticks;
    escape.endedPart = false;
  }
  escape.down = down;
  if (escape.masked &&
      (!down || gPlatform.ticks - escape.downSince >= kEscapeTapTicks || gPlatform.closeRequested)) {
    escape.masked = false;
  }
  if (escape.masked) keyState[kKeyEscape] = 0;
}

// Scripted holds at the current tick: into keyState while the keyboard is installed,
// else as key transitions for the set-up screen.
void applyHolds() {
  for (size_t i = 0; i < gPlatform.options.holds.size(); ++i) {
    const KeyHold& hold = gPlatform.options.holds[i];
    const bool active = gPlatform.ticks >= hold.from && (hold.to < 0 || gPlatform.ticks <= hold.to);
    if (gPlatform.keyboardInstalled) {
      if (active) {
        keyState[hold.code] = 1;
      } else if (gPlatform.holdActive[i]) {
        keyState[hold.code] = 0;
      }
    } else if (active != gPlatform.holdActive[i]) {
      gPlatform.pendingEvents.push_back({ScanCode{static_cast<uint8_t>(hold.code), false}, active});
    }
    gPlatform.holdActive[i] = active;
  }
  if (gPlatform.closeRequested && gPlatform.keyboardInstalled) keyState[kKeyEscape] = 1;
}

bool onVirtualClock() { return gPlatform.suspended || gPlatform.options.clock == ClockKind::Virtual; }

// The screenshot key: the frame in the window as a PNG in the screenshot folder, made
// when it is missing.
void saveShownFrame() {
  if (gPlatform.shownFrame.empty()) return;
  char name[40];
  std::snprintf(name, sizeof name, "vrk-%08lld.png", static_cast<long long>(gPlatform.ticks));
  const std::string& shots = gPlatform.options.shotsDir;
  const std::filesystem::path folder = shots.empty() ? std::filesystem::current_path() : std::filesystem::path(shots);
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    requestRunStop(kFatalExitStatus, "cannot create " + folder.string() + ": " + failed.message());
    return;
  }
  const std::string path = (folder / name).make_preferred().string();
  std::string error;
  if (writeFramePng(path, gPlatform.shownFrame.data(), gPlatform.shownWidth, gPlatform.shownHeight,
                    gPlatform.shownBpp, error)) {
    std::fprintf(stderr, "vrk: saved %s\n", path.c_str());
  } else {
    requestRunStop(kFatalExitStatus, "cannot write " + error);
  }
}

void pollDisplay(std::vector<KeyEvent>& events) {
  bool close = false;
  platformDisplay().pollEvents(events, close);
  if (close) gPlatform.closeRequested = true;
  const unsigned requests = platformDisplay().takeViewerRequests();
  if (requests & kViewerScreenshot) saveShownFrame();
  if (requests & kViewerPause) gPlatform.paused = !gPlatform.paused;
}

// The pause key: no ticks and no music until it is pressed again (or the window closes).
void waitWhilePaused(std::vector<KeyEvent>& events) {
  if (!gPlatform.paused) return;
  kitSetDeviceMuted(true);
  while (gPlatform.paused && !gPlatform.closeRequested && stopSignalReceived() == 0) {
    platformSleep(15);
    pollDisplay(events);
  }
  gPlatform.paused = false;
  kitSetDeviceMuted(gPlatform.suspended);
  restartTickClock();
}

void deliverTick() {
  throwIfRunStopRequested(gPlatform.ticks);
  ++gPlatform.ticks;
  unmaskEscape();
  applyHolds();
  latchEscape();
  kitTick();
}

// Real clock: loops that present or poll the music without waiting for a retrace still let
// a host that needs turns (the browser page) run every few milliseconds, or sound and keys
// would stop there.
void yieldToPage() {
  constexpr auto kLongestBusy = std::chrono::milliseconds(8);
  if (gPlatform.options.clock == ClockKind::Real) host()->yieldAfter(kLongestBusy);
}

// The unseen steps before a starting part run on the virtual clock as fast as they can; a
// host that needs turns still gets one now and then, so the page shows what is being
// prepared and stays responsive.
void yieldWhileUnseen() {
  constexpr auto kLongestUnseen = std::chrono::milliseconds(100);
  if (gPlatform.suspended) host()->yieldAfter(kLongestUnseen);
}

// Real clock: every tick whose time has come.
void deliverDueTicks() {
  const int64_t time = now();
  const int64_t period = tickPeriod();
  while (gPlatform.nextTick <= time) {
    gPlatform.nextTick += period;
    deliverTick();
  }
}

// Real clock: sleeps until the next tick falls due and delivers it with any others due.
void waitForTick() {
  gPlatform.time->sleepUntil(gPlatform.nextTick);
  pumpInput();
  deliverDueTicks();
}

// Time passes while files are read: real clock, the ticks due by now; virtual clock, the
// configured number of ticks per file opened.
void onFileActivity(FileActivity activity) {
  pumpInput();
  if (!onVirtualClock()) {
    yieldToPage();
    deliverDueTicks();
  } else if (activity == FileActivity::Opened) {
    for (int i = 0; i < gPlatform.options.virtualTicksPerFile; ++i) deliverTick();
  }
}

}  // namespace

uint64_t hashFrame(const uint8_t* pixels, size_t bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ pixels[i]) * 0x100000001b3ull;
  return hash;
}

void configurePlatform(const PlatformOptions& options, std::unique_ptr<Display> display) {
  finishFrameHashes();
  clearRunStopRequest();
  // A log that cannot be written stops the run at its first tick, before anything is shown.
  if (!options.frameHashFile.empty() && !gPlatform.hashLog.open(options.frameHashFile)) {
    requestRunStop(kFatalExitStatus, gPlatform.hashLog.error());
  }
  gPlatform.options = options;
  gPlatform.display = display ? std::move(display) : std::make_unique<HeadlessDisplay>();
  gPlatform.time = options.realTime ? options.realTime : host();
  gPlatform.ticks = 0;
  gPlatform.framesPresented = 0;
  gPlatform.retraceSincePresent = false;
  gPlatform.ticksAtPresent = 0;
  gPlatform.nextTick = now() + tickPeriod();
  gPlatform.keyboardInstalled = false;
  gPlatform.closeRequested = false;
  gPlatform.pendingEvents.clear();
  gPlatform.holdActive.assign(options.holds.size(), false);
  gPlatform.escape = EscapeLatch{};
  setFileActivityHook(onFileActivity);
  gPlatform.suspended = false;
  gPlatform.paused = false;
  gPlatform.partName.clear();
  gPlatform.shownFrame.clear();
}

void resetPlatform() { configurePlatform(PlatformOptions{}, nullptr); }

bool finishFrameHashes() {
  if (gPlatform.hashLog.close()) return true;
  std::fprintf(stderr, "vrk: %s\n", gPlatform.hashLog.error().c_str());
  return false;
}

Display& platformDisplay() {
  if (!gPlatform.display) gPlatform.display = std::make_unique<HeadlessDisplay>();
  return *gPlatform.display;
}

const PlatformOptions& platformOptions() { return gPlatform.options; }

int64_t platformTicks() { return gPlatform.ticks; }

int64_t platformFramesPresented() { return gPlatform.framesPresented; }

void restartTickClock() { gPlatform.nextTick = now() + tickPeriod(); }

void pumpInput() {
  std::vector<KeyEvent> events;
  pollDisplay(events);
  waitWhilePaused(events);
  unmaskEscape();
  for (const KeyEvent& event : events) {
    if (gPlatform.keyboardInstalled) {
      applyKeyTransition(event.key, event.down);
    } else {
      gPlatform.pendingEvents.push_back(event);
    }
  }
  applyHolds();
  latchEscape();
  throwIfRunStopRequested(gPlatform.ticks);
}

void platformPartStarting() {
  unmaskEscape();
  latchEscape();
  EscapeLatch& escape = gPlatform.escape;
  escape.masked = escape.down && escape.endedPart && gPlatform.ticks - escape.downSince < kEscapeTapTicks &&
                  !gPlatform.closeRequested;
  if (escape.masked) keyState[kKeyEscape] = 0;
}

void platformPartEnded() {
  unmaskEscape();
  latchEscape();
  if (gPlatform.escape.down) gPlatform.escape.endedPart = true;
}

void setKeyboardInstalled(bool installed) {
  gPlatform.keyboardInstalled = installed;
  gPlatform.escape = EscapeLatch{};
  gPlatform.pendingEvents.clear();
  std::fill(gPlatform.holdActive.begin(), gPlatform.holdActive.end(), false);
}

std::vector<KeyEvent> takeKeyEvents(bool& closeRequested) {
  pumpInput();
  closeRequested = gPlatform.closeRequested;
  std::vector<KeyEvent> events;
  events.swap(gPlatform.pendingEvents);
  return events;
}

void platformWaitRetrace() {
  pumpInput();
  if (onVirtualClock()) {
    yieldWhileUnseen();
    deliverTick();
  } else {
    deliverDueTicks();
    waitForTick();
  }
  gPlatform.retraceSincePresent = true;
}

void platformPresent(const uint8_t* pixels, int width, int height, int bpp) {
  if (onVirtualClock()) {
    if (!gPlatform.retraceSincePresent) {
      yieldWhileUnseen();
      pumpInput();
      deliverTick();
    }
  } else {
    yieldToPage();
    pumpInput();
    deliverDueTicks();
    // Without a retrace wait the loop would present as fast as it draws: one frame per
    // refresh, as the screen shows at most that.
    if (!gPlatform.retraceSincePresent && gPlatform.ticks == gPlatform.ticksAtPresent) waitForTick();
  }
  gPlatform.retraceSincePresent = false;
  gPlatform.ticksAtPresent = gPlatform.ticks;
  if (gPlatform.suspended) return;
  ++gPlatform.framesPresented;
  platformDisplay().present(pixels, width, height, bpp);
  pageNotePresent(gPlatform.ticks);
  if (platformDisplay().interactive()) {
    gPlatform.shownFrame.assign(pixels, pixels + static_cast<size_t>(width) * height * 2);
    gPlatform.shownWidth = width;
    gPlatform.shownHeight = height;
    gPlatform.shownBpp = bpp;
  }
  if (gPlatform.hashLog.isOpen()) {
    const uint64_t hash = hashFrame(pixels, static_cast<size_t>(width) * height * 2);
    char line[48];
    std::snprintf(line, sizeof line, "%lld %016llx", static_cast<long long>(gPlatform.ticks),
                  static_cast<unsigned long long>(hash));
    if (!gPlatform.hashLog.writeLine(line)) requestRunStop(kFatalExitStatus, gPlatform.hashLog.error());
  }
  captureFrame(gPlatform.ticks, pixels, width, height, bpp);
}

void platformSleep(int milliseconds) {
  host()->sleepUntil(host()->nowNanoseconds() + int64_t{milliseconds} * 1'000'000);
}

void platformMusicPolled() {
  yieldToPage();
  pumpInput();
  if (!onVirtualClock()) deliverDueTicks();
}

void platformCatchUp() {
  pumpInput();
  if (!onVirtualClock()) deliverDueTicks();
}

void setPresentationSuspended(bool suspended) {
  gPlatform.suspended = suspended;
  kitSetDeviceMuted(suspended);
  if (!suspended) restartTickClock();
}

bool presentationSuspended() { return gPlatform.suspended; }

void setPartName(const std::string& name) {
  gPlatform.partName = name;
  platformDisplay().setTitle(name.empty() ? "VRK" : "VRK - " + name);
}

const std::string& partName() { return gPlatform.partName; }

void setPreparingText(const std::string& text) {
  if (text.empty()) {
    setPartName(gPlatform.partName);
  } else {
    platformDisplay().setTitle("VRK - " + text);
  }
  pageNoteStatus(text.c_str());
  if (!text.empty()) host()->showChanges();  // shown before the unseen steps run
}

bool parseKeyHold(const std::string& text, KeyHold& hold) {
  const size_t at = text.find('@');
  if (at == std::string::npos || at == 0) return false;
  const std::string name = text.substr(0, at);
  const int code = scanCodeFromName(name.c_str());
  if (code == 0) return false;
  const std::string range = text.substr(at + 1);
  char* end = nullptr;
  const long long from = std::strtoll(range.c_str(), &end, 10);
  if (end == range.c_str() || from < 0) return false;
  long long to = -1;
  if (*end == '-') {
    const char* start = end + 1;
    to = std::strtoll(start, &end, 10);
    if (end == start || to < from) return false;
  }
  if (*end != '\0') return false;
  hold = {code, from, to};
  return true;
}

}  // namespace vrk
