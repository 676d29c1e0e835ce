// The machine's steady clock: the program's thread sleeps while it waits.
#include <ctime>
#include <thread>

#include "platform/host_time.h"

namespace vrk {
namespace {

using Clock = std::chrono::steady_clock;

class MachineTime : public HostTime {
 public:
  int64_t nowNanoseconds() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  }
  void sleepUntil(int64_t nanoseconds) override {
    std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(nanoseconds)));
  }
  void yieldAfter(std::chrono::milliseconds) override {}
  void showChanges() override {}
};

}  // namespace

std::unique_ptr<HostTime> createHostTime() { return std::make_unique<MachineTime>(); }

// std::clock counts wall time on some systems.
double processorSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace vrk
