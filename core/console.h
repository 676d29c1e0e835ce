// The loaders' progress lines on standard output (the scene reader's trace, the track
// header, the sector mode's steps). They are the system's own output and are printed by
// default; a quiet run keeps them off the console. Reports, the help text, the banner and
// the end scroller's "scroll length" never go through here.
#pragma once

namespace vrk {

// Whether progress lines are left out; false at start.
void setConsoleQuiet(bool quiet);
bool consoleQuiet();

// printf to standard output, unless the console is quiet.
void traceOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vrk
