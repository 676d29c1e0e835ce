// Raising and reporting fatal errors.
#include "core/errors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/settings.h"

namespace vrk {
namespace {
// When set, it runs before any text of a report is written.
FatalCleanup gFatalCleanup = nullptr;  // installed by the runtime; none in tests
}  // namespace

void fatalError(std::string_view message) {
  FatalError error;
  error.kind = FatalKind::General;
  error.message = std::string(message);
  throw error;
}

void fatalErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first call, with no buffer, only measures. It works on a copy because a va_list can be
  // walked once. For "%d" with 42 the length is 2 and the buffer gets 3 bytes. A negative result
  // leaves an empty message.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  // The view leaves out the terminating null.
  fatalError(std::string_view(text.data(), text.size() - 1));
}

[[noreturn]] static void throwKeywordError(FatalKind kind, std::string_view keyword) {
  FatalError error;
  error.kind = kind;
  error.keyword = std::string(keyword);
  // The script name is taken when the error is thrown, so the report names the script that was
  // current when the search failed.
  error.scriptName = textureScriptName;
  error.message = "Impossible de trouver la chaine --> " + error.keyword + "\n";
  throw error;
}

void keywordSearchError(std::string_view keyword) { throwKeywordError(FatalKind::KeywordSearch, keyword); }

void lensKeywordSearchError(std::string_view keyword) { throwKeywordError(FatalKind::LensKeyword, keyword); }

void systemError(std::string_view message, int code) {
  FatalError error;
  error.kind = FatalKind::System;
  error.message = std::string(message);
  error.code = code;
  throw error;
}

// Nothing is thrown: the file is named, and the caller carries on.
void reportDamagedFile(std::string_view fileName) {
  std::fprintf(stderr, "Attention : le fichier %.*s est endommage, le reste de l'image est laisse a zero\n",
               static_cast<int>(fileName.size()), fileName.data());
  std::fflush(stderr);
}

namespace {

// A view of a literal, so using it allocates nothing.
constexpr std::string_view kAllocationFailure = "malloc failure - out of memory\n";

// The pieces of a report in order, each to out, with message in place of the error's;
// nothing is allocated, so that a report of memory running out can still be printed.
template <typename Out>
void emitFatalReport(const FatalError& error, std::string_view message, Out out) {
  switch (error.kind) {
    case FatalKind::General:
      out(".VRK. - Error Handler -\n");
      out(message);
      out("Engine stopped...\n");
      return;
    case FatalKind::KeywordSearch:
    case FatalKind::LensKeyword:
      out(".VRK. - Error Handler -\n");
      out(error.kind == FatalKind::KeywordSearch ? "String ERROR !\n" : "String ERROR in vrk_lensTools_searchString!\n");
      out(error.scriptName);
      out("\n");
      out("Impossible de trouver la chaine --> ");
      out(error.keyword);
      out("\n");
      out("Engine stopped...\n");
      return;
    // 24 bytes hold " code ", any int and the newline: " code -2147483648\n" is 18.
    case FatalKind::System: {
      char code[24];
      std::snprintf(code, sizeof code, " code %d\n", error.code);
      out(message);
      out(code);
      return;
    }
    case FatalKind::Complete:
      out(message);
      return;
  }
}

int writeFatalReport(const FatalError& error, std::string_view message) {
  // The clean-up comes before any output, and the stream is flushed after it, since the process
  // ends after the report.
  if (gFatalCleanup) gFatalCleanup(error);
  std::FILE* stream = error.kind == FatalKind::System ? stderr : stdout;
  emitFatalReport(error, message, [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stream); });
  std::fflush(stream);
  return kFatalExitStatus;
}

}  // namespace

std::string formatFatalReport(const FatalError& error) {
  std::string text;
  // It uses the same emitter as the printed report, so the text matches what reportFatal writes,
  // stream aside.
  emitFatalReport(error, error.message, [&](std::string_view piece) { text += piece; });
  return text;
}

void setFatalCleanup(FatalCleanup cleanup) { gFatalCleanup = cleanup; }

int reportFatal(const FatalError& error) { return writeFatalReport(error, error.message); }

int reportAllocationFailure() {
  // The message is passed separately as the constant above, so no string is built.
  FatalError error;  // its strings empty: nothing allocated
  error.kind = FatalKind::General;
  return writeFatalReport(error, kAllocationFailure);
}

}  // namespace vrk
