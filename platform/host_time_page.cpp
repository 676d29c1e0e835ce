// The browser's clock: every wait hands control to the page's event loop and resumes after
// it (the program is suspended meanwhile, see pageWait).
#include <emscripten.h>

#include "platform/host_time.h"

namespace vrk {
namespace {

using Clock = std::chrono::steady_clock;

// Hands control to the page and resumes after `milliseconds` through a timer, or when there
// is no time to wait, as soon as the page's pending work is done, through a message: browsers
// hold a timer asked for no time at least 4 ms once timers nest, a third of a tick. Like the
// runtime's own sleep it keeps the runtime alive meanwhile and resumes as a user callback, so
// the program exits when main returns after a wait.
EM_JS(void, pageWait, (double milliseconds), {
  Asyncify.handleSleep(function(wakeUp) {
    if (milliseconds > 0) {
      safeSetTimeout(wakeUp, milliseconds);
      return;
    }
    runtimeKeepalivePush();
    var channel = new MessageChannel();
    channel.port1.onmessage = function() {
      runtimeKeepalivePop();
      callUserCallback(wakeUp);
    };
    channel.port2.postMessage(0);
  });
});

// The runtime's clock_gettime knows no processor clock: node's cpuUsage (user and system
// microseconds of the whole process), else the page's millisecond clock.
EM_JS(double, hostProcessorSeconds, (), {
  if (typeof process === 'object' && typeof process.cpuUsage === 'function') {
    var used = process.cpuUsage();
    return (used.user + used.system) / 1e6;
  }
  return performance.now() / 1000;
});

// How long the page gets to draw a status text before work that does not wait.
constexpr auto kStatusShowTime = std::chrono::milliseconds(50);

class PageTime : public HostTime {
 public:
  int64_t nowNanoseconds() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  }
  void sleepUntil(int64_t nanoseconds) override { waitUntil(Clock::time_point(std::chrono::nanoseconds(nanoseconds))); }
  void yieldAfter(std::chrono::milliseconds longest) override {
    if (Clock::now() - lastYield_ >= longest) waitUntil(Clock::now());
  }
  void showChanges() override { waitUntil(Clock::now() + kStatusShowTime); }

 private:
  void waitUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    pageWait(left > 0 ? static_cast<double>(left) : 0.0);
    lastYield_ = Clock::now();
  }

  Clock::time_point lastYield_;  // when the page's event loop last ran
};

}  // namespace

std::unique_ptr<HostTime> createHostTime() { return std::make_unique<PageTime>(); }

double processorSeconds() { return hostProcessorSeconds(); }

}  // namespace vrk
