// Token reader for the scene's text scripts.
#include "engine/script_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "runtime/dosfile.h"
#include "runtime/errors.h"

namespace vrk {

ScriptReader::~ScriptReader() { close(); }

// Any file already open is closed first; on failure file_ stays null and every read finds nothing.
bool ScriptReader::open(std::string_view name) {
  close();
  file_ = openDosFile(name, "r");
  return file_ != nullptr;
}

void ScriptReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void ScriptReader::rewind() {
  if (file_) std::rewind(file_);
}

// Tokens are whitespace-separated runs. Characters past kScriptTokenMax are dropped but still
// consumed, so the next call starts at the next word.
bool ScriptReader::nextToken(std::string& token) {
  token.clear();
  if (!file_) return false;
  int c = std::fgetc(file_);
  while (c != EOF && std::isspace(c)) c = std::fgetc(file_);
  if (c == EOF) return false;
  while (c != EOF && !std::isspace(c)) {
    if (token.size() < kScriptTokenMax) token.push_back(static_cast<char>(c));
    c = std::fgetc(file_);
  }
  return true;
}

void ScriptReader::findKeyword(std::string_view keyword, KeywordFailure failure) {
  // Each open comment waits for its own "*/"; the key searched for at the end of the
  // file is the one of the innermost open search.
  int openComments = 0;
  std::string token;
  for (;;) {
    if (!nextToken(token)) {
      const std::string_view missing = openComments > 0 ? std::string_view("*/") : keyword;
      if (failure == KeywordFailure::LensFlares) lensKeywordSearchError(missing);
      keywordSearchError(missing);
    }
    if (token == "/*") {
      ++openComments;
    } else if (openComments > 0) {
      if (token == "*/") --openComments;
    } else if (token == keyword) {
      return;
    }
  }
}

// value is left unchanged on end of file, on a token with no leading digits or outside the int32
// range; "12abc" still gives 12.
void ScriptReader::readInt(int& value) {
  std::string token;
  if (!nextToken(token)) return;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str()) return;
  if (errno == ERANGE || parsed > INT32_MAX || parsed < INT32_MIN) return;
  value = static_cast<int>(parsed);
}

// As readInt, but with no range check.
void ScriptReader::readFloat(float& value) {
  std::string token;
  if (!nextToken(token)) return;
  char* end = nullptr;
  const float parsed = std::strtof(token.c_str(), &end);
  if (end == token.c_str()) return;
  value = parsed;
}

// Empty at the end of the file.
std::string ScriptReader::readWord() {
  std::string token;
  nextToken(token);
  return token;
}

// Counts matches inside comments too, and leaves the file at its end, so the caller must rewind
// before reading again.
int ScriptReader::countTokens(std::string_view word) {
  rewind();
  int count = 0;
  std::string token;
  while (nextToken(token)) {
    if (token == word) ++count;
  }
  return count;
}

}  // namespace vrk
