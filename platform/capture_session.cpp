// The capture of a run: PNG frames into a folder, or one picture per tick and the music
// of the same ticks into a capture sink, and the progress line on the error stream.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/errors.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/stop_request.h"

namespace vrk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTerminalRedrawSeconds = 0.25;  // progress redrawn in place at most this often
constexpr double kLogLineSeconds = 5.0;          // progress line interval when not a terminal
constexpr int kTicksPerSecond = 70;              // display refreshes per second of show

struct CaptureState {
  std::unique_ptr<CaptureSink> sink;     // pictures and music, when capturing to a file
  std::string sinkName;                  // the file it writes
  bool failed = false;                   // a capture stopped on an error
  bool pngStopped = false;               // writing PNG frames failed and stopped
  int64_t capturedTick = 0;              // tick of the last captured frame
  bool framesSent = false;               // the sink has its first picture
  int64_t lastTick = 0;                  // tick of the last picture sent
  std::vector<uint8_t> lastFrame;        // its pixels, repeated on ticks without a frame
  int width = 0, height = 0, bpp = 15;   // its size and depth
  std::vector<int16_t> pendingAudio;     // music of the ticks since the last picture
  bool progressShown = false;            // the progress line has been started
  bool progressEnded = false;            // its last state is written, with its newline
  bool terminal = false;                 // the error stream is a terminal: redraw in place
  int64_t firstTick = 0;                 // tick of the first captured frame
  Clock::time_point startTime;           // when the first frame was captured
  Clock::time_point lastShown;           // when the progress was last written
  size_t shownLength = 0;                // length of the line drawn in place
};

CaptureState gCapture;

bool writingPng() { return !platformOptions().captureDir.empty() && !gCapture.pngStopped; }

bool capturing() { return gCapture.sink || writingPng(); }

// A capture that cannot go on ends the run: the reason names the file.
void captureFailed(const std::string& reason) {
  gCapture.failed = true;
  requestRunStop(kFatalExitStatus, reason);
}

void sinkFailed() {
  captureFailed("capture into " + gCapture.sinkName + " stopped: " + gCapture.sink->error());
  gCapture.sink.reset();
  setKitAudioTap(nullptr);
}

void tickAudio(const int16_t* stereo, int frames) {
  if (!gCapture.sink || presentationSuspended()) return;
  // Music of ticks before the first picture is not part of the capture.
  if (!gCapture.framesSent) gCapture.pendingAudio.clear();
  gCapture.pendingAudio.insert(gCapture.pendingAudio.end(), stereo, stereo + static_cast<size_t>(frames) * 2);
}

// One picture per tick: the last frame again for ticks that presented none, then this one
// and the music of those ticks.
void sendToSink(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) {
  CaptureSink& sink = *gCapture.sink;
  bool ok = true;
  if (gCapture.framesSent) {
    for (int64_t t = gCapture.lastTick + 1; ok && t < tick; ++t) {
      ok = sink.addFrame(gCapture.lastFrame.data(), gCapture.width, gCapture.height, gCapture.bpp);
    }
  }
  ok = ok && sink.addFrame(pixels, width, height, bpp);
  ok = ok && sink.addAudio(gCapture.pendingAudio.data(), static_cast<int>(gCapture.pendingAudio.size() / 2));
  if (!ok) {
    sinkFailed();
    return;
  }
  gCapture.pendingAudio.clear();
  gCapture.framesSent = true;
  gCapture.lastTick = tick;
  gCapture.lastFrame.assign(pixels, pixels + static_cast<size_t>(width) * height * 2);
  gCapture.width = width;
  gCapture.height = height;
  gCapture.bpp = bpp;
}

void writePng(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) {
  char name[32];
  std::snprintf(name, sizeof name, "%08lld.png", static_cast<long long>(tick));
  const std::string path = platformOptions().captureDir + "/" + name;
  std::string error;
  if (!writeFramePng(path, pixels, width, height, bpp, error)) {
    gCapture.pngStopped = true;
    captureFailed("cannot write " + error);
  }
}

void showProgress(int64_t tick, bool last) {
  const auto now = Clock::now();
  if (!gCapture.progressShown) {
    gCapture.progressShown = true;
    gCapture.terminal = ::isatty(2) == 1;
    gCapture.firstTick = tick;
    gCapture.startTime = now;
    gCapture.lastShown = now;
    return;
  }
  const double sinceShown = std::chrono::duration<double>(now - gCapture.lastShown).count();
  if (!last && sinceShown < (gCapture.terminal ? kTerminalRedrawSeconds : kLogLineSeconds)) return;
  gCapture.lastShown = now;
  const double seconds = std::chrono::duration<double>(now - gCapture.startTime).count();
  const std::string text =
      progressText(partName(), tick, gCapture.firstTick, platformOptions().showEndTick, seconds);
  if (gCapture.terminal) {
    const size_t erase = gCapture.shownLength > text.size() ? gCapture.shownLength - text.size() : 0;
    std::fprintf(stderr, "\r%s%*s%s", text.c_str(), static_cast<int>(erase), "", last ? "\n" : "");
    gCapture.shownLength = text.size();
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
}

}  // namespace

std::string progressText(const std::string& part, int64_t tick, int64_t firstTick, int64_t endTick, double seconds) {
  const double showSeconds = static_cast<double>(tick - firstTick) / kTicksPerSecond;
  const double speed = seconds > 0 ? showSeconds / seconds : 0.0;
  char text[160];
  int used = std::snprintf(text, sizeof text, "capturing %s, tick %lld", part.empty() ? "-" : part.c_str(),
                           static_cast<long long>(tick));
  if (endTick > firstTick) {
    const int64_t span = endTick - firstTick;
    const int64_t done = std::min(std::max<int64_t>(tick - firstTick, 0), span);
    used += std::snprintf(text + used, sizeof text - used, ", %d%%", static_cast<int>(done * 100 / span));
  }
  used += std::snprintf(text + used, sizeof text - used, ", %.1fx real time", speed);
  if (endTick > firstTick && speed > 0) {
    const int64_t remaining = std::max<int64_t>(endTick - tick, 0);
    const int left = static_cast<int>(static_cast<double>(remaining) / kTicksPerSecond / speed + 0.5);
    std::snprintf(text + used, sizeof text - used, ", %d:%02d left", left / 60, left % 60);
  }
  return text;
}

void setCaptureSink(std::unique_ptr<CaptureSink> sink, const std::string& name) {
  gCapture = CaptureState{};
  gCapture.sink = std::move(sink);
  gCapture.sinkName = name;
  setKitAudioTap(gCapture.sink ? tickAudio : nullptr);
}

void captureFrame(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) {
  if (!capturing()) return;
  if (gCapture.sink) sendToSink(tick, pixels, width, height, bpp);
  if (writingPng()) writePng(tick, pixels, width, height, bpp);
  gCapture.capturedTick = tick;
  if (capturing()) showProgress(tick, false);
}

void endCaptureProgress() {
  if (gCapture.progressShown && !gCapture.progressEnded) showProgress(gCapture.capturedTick, true);
  gCapture.progressEnded = true;
}

bool finishCapture() {
  endCaptureProgress();
  if (gCapture.sink && !gCapture.sink->finish()) {
    std::fprintf(stderr, "vrk: capture into %s failed: %s\n", gCapture.sinkName.c_str(), gCapture.sink->error().c_str());
    gCapture.failed = true;
  }
  gCapture.sink.reset();
  setKitAudioTap(nullptr);
  const bool ok = !gCapture.failed;
  gCapture = CaptureState{};
  return ok;
}

}  // namespace vrk
