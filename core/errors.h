// Fatal error reports. The system has no recoverable errors: every failure ends the
// process with one of three report forms. Failures are raised as a FatalError
// exception and reported by the program's entry point (reportFatal), so every failure
// path can be exercised in tests without ending the test process.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vrk {

enum class FatalKind {
  General,        // fatalError: ".VRK. - Error Handler -", message, "Engine stopped..."
  KeywordSearch,  // script key not found: "String ERROR !" form
  LensKeyword,    // lens-flare script key not found: "String ERROR in vrk_lensTools_searchString!"
  System,         // systemError: "%s code %d" on the standard error stream
  Complete,       // a reader's own report: message is the whole text, printed unchanged
};

struct FatalError : std::exception {
  FatalKind kind = FatalKind::General;
  std::string message;     // General: text with its own line ends; Complete: the whole report;
                           // System: text without newline
  std::string keyword;     // keyword searches: the key that was not found
  std::string scriptName;  // keyword searches: textureScriptName when the search failed
  int code = 0;            // System: the service's code
  const char* what() const noexcept override { return message.c_str(); }
};

// General report. The message is complete text, normally ending in a newline.
[[noreturn]] void fatalError(std::string_view message);
// printf-style convenience for formatted fatal messages.
[[noreturn]] void fatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Keyword-search failure; records the current textureScriptName for the report.
[[noreturn]] void keywordSearchError(std::string_view keyword);
// The lens-flare script reader's own keyword-search failure.
[[noreturn]] void lensKeywordSearchError(std::string_view keyword);
// Video and system service failure: message without newline and a code.
[[noreturn]] void systemError(std::string_view message, int code);

// Not a failure: a reader that decoded what a damaged file held and left the rest zero
// names the file once on the standard error stream, so the show goes on.
void reportDamagedFile(std::string_view fileName);

// The exact text of a report, as printed (System goes to standard error, every other form
// to standard output).
std::string formatFatalReport(const FatalError& error);

// Clean-up run before a report is printed (close sound, restore the FPU word, text mode).
// The runtime installs it; it receives the report so it can follow each form's steps.
using FatalCleanup = void (*)(const FatalError& error);
void setFatalCleanup(FatalCleanup cleanup);

// Prints the report on its stream after the clean-up and returns the exit status (255).
// Nothing is allocated on the way, so the report of memory running out is printed too.
int reportFatal(const FatalError& error);
// The general report "malloc failure - out of memory", made without allocating.
int reportAllocationFailure();

constexpr int kFatalExitStatus = 255;  // status -1 as the shell sees it

}  // namespace vrk
