// The clock and waits of the host the program runs in. Natively the program has a thread of
// its own and waiting is sleeping. In the browser the page's event loop (drawing, sound,
// keys) runs only while the program waits, so a wait hands control back to the page, and
// loops that run without waiting give the page a turn now and then.
// host_time_native.cpp and host_time_page.cpp each implement it; the build takes one.
#pragma once

#include <chrono>
#include <memory>

#include "platform/platform.h"

namespace vrk {

class HostTime : public RealTime {
 public:
  // Gives the host a turn when `longest` has passed since its last one; nothing natively.
  virtual void yieldAfter(std::chrono::milliseconds longest) = 0;
  // Lets the host show what changed on screen before a stretch of work without waits
  // (the page redraws only while the program waits); nothing natively.
  virtual void showChanges() = 0;
};

std::unique_ptr<HostTime> createHostTime();

// Processor time the process has used so far, in seconds, for --step-times: the program's
// threads natively; in node the whole process's (its compiler and collector threads too);
// in a browser, which tells no processor time, the page's clock.
double processorSeconds();

}  // namespace vrk
