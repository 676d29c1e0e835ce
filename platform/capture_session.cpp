// The capture of a run: each frame presented and the music of its ticks into the capture
// sink (a video file or PNG frames), and the progress line on the error stream.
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
  std::unique_ptr<CaptureSink> sink;     // frames and music, while capturing
  bool failed = false;                   // the capture stopped on an error
  int64_t capturedTick = 0;              // tick of the last captured frame
  bool framesSent = false;               // the sink has its first frame
  std::vector<int16_t> pendingAudio;     // music of the ticks since the last frame
  bool progressShown = false;            // the progress line has been started
  bool progressEnded = false;            // its last state is written, with its newline
  bool terminal = false;                 // the error stream is a terminal: redraw in place
  int64_t firstTick = 0;                 // tick of the first captured frame
  Clock::time_point startTime;           // when the first frame was captured
  Clock::time_point lastShown;           // when the progress was last written
  size_t shownLength = 0;                // length of the line drawn in place
};

CaptureState gCapture;

// A capture that cannot go on ends the run; the sink's reason names the file.
void sinkFailed() {
  requestRunStop(kFatalExitStatus, "capture stopped: " + gCapture.sink->error());
  gCapture.sink.reset();
  setKitAudioTap(nullptr);
  gCapture.failed = true;
}

void tickAudio(const int16_t* stereo, int frames) {
  if (!gCapture.sink || presentationSuspended()) return;
  // Music of ticks before the first picture is not part of the capture.
  if (!gCapture.framesSent) gCapture.pendingAudio.clear();
  gCapture.pendingAudio.insert(gCapture.pendingAudio.end(), stereo, stereo + static_cast<size_t>(frames) * 2);
}

// The frame, then the music of the ticks since the previous one.
void sendToSink(int64_t picture, const uint8_t* pixels, int width, int height, int bpp) {
  CaptureSink& sink = *gCapture.sink;
  const bool ok = sink.addFrame(picture, pixels, width, height, bpp) &&
                  sink.addAudio(gCapture.pendingAudio.data(), static_cast<int>(gCapture.pendingAudio.size() / 2));
  if (!ok) {
    sinkFailed();
    return;
  }
  gCapture.pendingAudio.clear();
  gCapture.framesSent = true;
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

void setCaptureSink(std::unique_ptr<CaptureSink> sink) {
  gCapture = CaptureState{};
  gCapture.sink = std::move(sink);
  setKitAudioTap(gCapture.sink ? tickAudio : nullptr);
}

void captureFrameAt(int64_t tick, int64_t picture, const uint8_t* pixels, int width, int height, int bpp) {
  if (!gCapture.sink) return;
  sendToSink(picture, pixels, width, height, bpp);
  gCapture.capturedTick = tick;
  if (gCapture.sink) showProgress(tick, false);
}

void captureAudioOnly() {
  if (!gCapture.sink || !gCapture.framesSent) return;
  if (!gCapture.sink->addAudio(gCapture.pendingAudio.data(), static_cast<int>(gCapture.pendingAudio.size() / 2))) {
    sinkFailed();
    return;
  }
  gCapture.pendingAudio.clear();
}

void endCaptureProgress() {
  if (gCapture.progressShown && !gCapture.progressEnded) showProgress(gCapture.capturedTick, true);
  gCapture.progressEnded = true;
}

bool finishCapture() {
  endCaptureProgress();
  if (gCapture.sink && !gCapture.sink->finish()) {
    std::fprintf(stderr, "vrk: capture stopped: %s\n", gCapture.sink->error().c_str());
    gCapture.failed = true;
  }
  if (gCapture.sink && !gCapture.sink->note().empty()) std::fprintf(stderr, "vrk: %s\n", gCapture.sink->note().c_str());
  gCapture.sink.reset();
  setKitAudioTap(nullptr);
  const bool ok = !gCapture.failed;
  gCapture = CaptureState{};
  return ok;
}

bool captureFailed() { return gCapture.failed; }

}  // namespace vrk
