// Raising and reporting fatal errors.
#include "core/errors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/settings.h"

namespace vrk {
namespace {
FatalCleanup gFatalCleanup = nullptr;  // installed by the runtime; none in tests
}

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
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  fatalError(std::string_view(text.data(), text.size() - 1));
}

[[noreturn]] static void throwKeywordError(FatalKind kind, std::string_view keyword) {
  FatalError error;
  error.kind = kind;
  error.keyword = std::string(keyword);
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

void reportDamagedFile(std::string_view fileName) {
  std::fprintf(stderr, "Attention : le fichier %.*s est endommage, le reste de l'image est laisse a zero\n",
               static_cast<int>(fileName.size()), fileName.data());
  std::fflush(stderr);
}

std::string formatFatalReport(const FatalError& error) {
  switch (error.kind) {
    case FatalKind::General:
      return ".VRK. - Error Handler -\n" + error.message + "Engine stopped...\n";
    case FatalKind::KeywordSearch:
    case FatalKind::LensKeyword: {
      std::string text = ".VRK. - Error Handler -\n";
      text += error.kind == FatalKind::KeywordSearch ? "String ERROR !\n"
                                                     : "String ERROR in vrk_lensTools_searchString!\n";
      text += error.scriptName + "\n";
      text += "Impossible de trouver la chaine --> " + error.keyword + "\n";
      text += "Engine stopped...\n";
      return text;
    }
    case FatalKind::System:
      return error.message + " code " + std::to_string(error.code) + "\n";
    case FatalKind::Complete:
      return error.message;
  }
  return {};
}

void setFatalCleanup(FatalCleanup cleanup) { gFatalCleanup = cleanup; }

int reportFatal(const FatalError& error) {
  if (gFatalCleanup) gFatalCleanup(error);
  const std::string text = formatFatalReport(error);
  std::FILE* stream = error.kind == FatalKind::System ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  return kFatalExitStatus;
}

}  // namespace vrk
