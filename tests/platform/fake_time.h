// A real clock whose time the test moves: sleeping jumps to the time slept until, and
// files can be made to take time to open.
#pragma once

#include <cstdint>
#include <memory>

#include "core/dosfile.h"
#include "platform/platform.h"

namespace vrk::test {

class FakeTime : public RealTime {
 public:
  int64_t nowNanoseconds() override { return now_; }
  void sleepUntil(int64_t nanoseconds) override {
    if (nanoseconds > now_) now_ = nanoseconds;
  }
  void advance(int64_t nanoseconds) { now_ += nanoseconds; }

 private:
  int64_t now_ = 1'000'000'000;
};

constexpr int64_t kMillisecond = 1'000'000;

// While alive, every file opened for reading takes cost on the clock before the platform
// hears of it (the ticks that fall due during the read reach it then).
class SlowFiles {
 public:
  SlowFiles(std::shared_ptr<FakeTime> time, int64_t cost) {
    time_ = std::move(time);
    cost_ = cost;
    platformHook_ = setFileActivityHook(onActivity);
  }
  ~SlowFiles() {
    setFileActivityHook(platformHook_);
    time_.reset();
  }
  SlowFiles(const SlowFiles&) = delete;
  SlowFiles& operator=(const SlowFiles&) = delete;

 private:
  static void onActivity(FileActivity activity) {
    if (activity == FileActivity::Opened) time_->advance(cost_);
    if (platformHook_) platformHook_(activity);
  }
  static inline std::shared_ptr<FakeTime> time_;
  static inline int64_t cost_ = 0;
  static inline FileActivityHook platformHook_ = nullptr;
};

}  // namespace vrk::test
