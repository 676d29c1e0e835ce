// Stop signals and stop requests.
#include "platform/stop_request.h"

#include <csignal>

namespace vrk {
namespace {

#if defined(_WIN32)
constexpr int kStopSignals[] = {SIGINT, SIGBREAK, SIGTERM};  // Ctrl+C, Ctrl+Break in the console
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

volatile std::sig_atomic_t gSignal = 0;  // written only by the handler (and cleared by tests)
volatile std::sig_atomic_t gSignals = 0;  // stop signals received, counted by the handler
volatile std::sig_atomic_t gFinishing = 0;  // a capture is being finished: one more signal cuts it short
bool gRequested = false;                 // a request by the program itself
RunStopped gRequest{0, {}};              // its status and line
bool gThrown = false;                    // the stop was thrown: the wind-down runs undisturbed

const char* signalName(int signal) {
  switch (signal) {
#if defined(_WIN32)
    case SIGINT: return "Ctrl+C";
    case SIGBREAK: return "Ctrl+Break";
#else
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
#endif
    case SIGTERM: return "SIGTERM";
  }
  return "a signal";
}

#if defined(_WIN32)

// The C library's signals: the disposition returns to the default before the handler runs,
// so the handler puts itself back for the first signal, recorded for the main flow, and for
// the one a capture's finish takes; the next ends the process.
extern "C" void onStopSignal(int signal) {
  gSignals = gSignals + 1;
  if (gSignal == 0 || gFinishing == 1) {
    if (gSignal == 0) gSignal = signal;
    if (gFinishing == 1) gFinishing = 2;
    std::signal(signal, onStopSignal);
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void installStopSignals() {
  for (const int signal : kStopSignals) {
    if (std::signal(signal, onStopSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

#else

// Only async-signal-safe work: the first signal is recorded for the main flow, one during a
// capture's finish cuts the finish short, any other gets the default action, which the
// pending raise brings once this handler returns.
extern "C" void onStopSignal(int signal) {
  gSignals = gSignals + 1;
  if (gSignal == 0) {
    gSignal = signal;
    return;
  }
  if (gFinishing == 1) {  // the finish takes this one as its cut; the next ends the process
    gFinishing = 2;
    return;
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

void installStopSignals() {
  for (const int signal : kStopSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes in progress go on, the tick loop stops
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

#endif

int stopSignalReceived() { return gSignal; }

int stopSignalCount() { return gSignals; }

void beginStopSignalsDuringFinish() { gFinishing = 1; }
void endStopSignalsDuringFinish() { gFinishing = 0; }

const char* stopSignalName(int signal) { return signalName(signal); }

void requestRunStop(int status, const std::string& reason) {
  if (gRequested) return;
  gRequested = true;
  gRequest = {status, reason};
}

void throwIfRunStopRequested(long long tick) {
  if (gThrown) return;
  const int signal = gSignal;
  if (!gRequested && signal == 0) return;
  gThrown = true;
  if (gRequested) throw gRequest;
  throw RunStopped{128 + signal, std::string("interrupted by ") + signalName(signal) + " at tick " + std::to_string(tick)};
}

bool runStopThrown() { return gThrown; }

void clearRunStopRequest() {
  gRequested = false;
  gRequest = {0, {}};
  gThrown = false;
}

void forgetStopSignal() {
  gSignal = 0;
  gSignals = 0;
}

}  // namespace vrk
