// Ending a run before the show's end: a stop signal (SIGINT, SIGTERM, SIGHUP) or an output
// file that cannot be written asks for a stop. The request is seen where ticks are delivered
// (platform.h), so a run stops within a tick, loads included, and leaves by throwing
// RunStopped, which the program catches to wind down as at the show's end: the music stops,
// the capture and the logs are finished, and the process exits with the request's status.
#pragma once

#include <string>

namespace vrk {

// Thrown at a tick delivery point once a stop was asked for. Not a failure of the show:
// no report of the error handler, one line on the error stream instead.
struct RunStopped {
  int status;          // the process exit status: 128 + signal number, or 255 for a write failure
  std::string reason;  // the line for the error stream, without "vrk: " and newline
};

// Handlers for SIGINT, SIGTERM and SIGHUP (Windows has no SIGHUP; its Ctrl+C and Ctrl+Break
// arrive as SIGINT), each only when the process did not start with it ignored (a shell
// ignores SIGINT in background jobs). The handler only records the signal; a second one of
// them ends the process at once, by the signal's default action, unless a capture is being
// finished: then it cuts the finish short, and the one after it ends the process. Where there is SIGXFSZ, also
// ignores it, so that writing past a file-size limit fails with EFBIG, to be reported,
// instead of ending the process without a word.
void installStopSignals();

// The stop signal received (0: none).
int stopSignalReceived();
// Stop signals received so far, however many.
int stopSignalCount();
// Around the finish of a capture: one signal more than the first (or the first, when it
// comes during the finish) is left to the finish to cut it short instead of ending the
// process; the one after that ends it.
void beginStopSignalsDuringFinish();
void endStopSignalsDuringFinish();
// "SIGINT", "SIGTERM", "SIGHUP".
const char* stopSignalName(int signal);

// Asks for a stop with an exit status and the line to print; the first request is kept.
void requestRunStop(int status, const std::string& reason);

// Throws RunStopped when a stop was asked for (a request made by the program comes before a
// signal), once: afterwards it returns, so the wind-down may pass delivery points. The tick
// delivery points call it; tick is the display refresh count, named in a signal's line.
void throwIfRunStopRequested(long long tick);

// True once RunStopped was thrown: the run ended on a stop request, whose line is printed.
bool runStopThrown();

// Forgets the program's own request and that a stop was thrown (configurePlatform calls
// it); a signal received stays, so one that came during start-up still stops the run.
void clearRunStopRequest();
// Forgets a signal received (tests).
void forgetStopSignal();

}  // namespace vrk
