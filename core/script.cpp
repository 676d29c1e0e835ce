// Script tokens, comments, the keyword search and value readers.
#include "core/script.h"

#include <cctype>

#include "core/dosfile.h"
#include "core/errors.h"
#include "core/settings.h"

namespace vrk {
namespace {

bool isBlank(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

constexpr std::string_view kCommentOpen = "/*";
constexpr std::string_view kCommentClose = "*/";

}  // namespace

bool readScriptToken(std::FILE* file, char (&token)[kMaxTokenLength + 1]) {
  int c = std::fgetc(file);
  while (c != EOF && isBlank(c)) c = std::fgetc(file);
  if (c == EOF) return false;
  std::size_t length = 0;
  while (c != EOF && !isBlank(c)) {
    // Characters past kMaxTokenLength are still read but dropped, so a run of 85 non-blank
    // characters gives its first 79 and leaves the file after all 85.
    if (length < kMaxTokenLength) token[length++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  // length never exceeds kMaxTokenLength, so the terminator always lands inside the 80-character
  // buffer.
  token[length] = '\0';
  // The blank that ended the token is consumed, as a formatted string read would leave
  // it; the next read skips blanks anyway.
  return true;
}

void findKeyword(std::FILE* file, std::string_view keyword, KeywordFailure failure) {
  // Each open comment waits for its own "*/" (comments nest); a counter instead of a
  // recursive search keeps a file full of "/*" from exhausting the stack.
  long openComments = 0;
  char token[kMaxTokenLength + 1];
  for (;;) {
    if (!readScriptToken(file, token)) {
      const std::string_view missing = openComments > 0 ? kCommentClose : keyword;
      // For LensFlares the lens-flare report is called first; keywordSearchError follows it in
      // either case.
      if (failure == KeywordFailure::LensFlares) lensKeywordSearchError(missing);
      keywordSearchError(missing);
    }
    const std::string_view word(token);
    if (word == kCommentOpen) {
      ++openComments;
    } else if (openComments > 0) {
      if (word == kCommentClose) --openComments;
    } else if (word == keyword) {
      return;
    }
  }
}

bool readScriptString(std::FILE* file, char* destination, std::size_t size) {
  char token[kMaxTokenLength + 1];
  if (!readScriptToken(file, token)) return false;
  copyName(destination, size, token);
  return true;
}

bool readScriptInteger(std::FILE* file, int& value) {
  int parsed = 0;
  // A failed fscanf leaves value untouched, so the caller's earlier value acts as the default.
  if (std::fscanf(file, "%d", &parsed) != 1) return false;
  value = parsed;
  return true;
}

bool readScriptFloat(std::FILE* file, float& value) {
  float parsed = 0.0f;
  if (std::fscanf(file, "%f", &parsed) != 1) return false;
  value = parsed;
  return true;
}

int countScriptTokens(std::FILE* file, std::string_view word) {
  // The rewind makes the count cover the whole file wherever the reader stood; since the file is
  // left at its end, a later findKeyword fails unless the caller rewinds first.
  std::rewind(file);
  int count = 0;
  char token[kMaxTokenLength + 1];
  while (readScriptToken(file, token)) {
    if (word == token) ++count;
  }
  return count;
}

ScriptReader::~ScriptReader() { close(); }

bool ScriptReader::open(std::string_view name) {
  // Closing first releases any file already open, so open can be called again on the same reader.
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

bool ScriptReader::nextToken(std::string& token) {
  token.clear();
  char text[kMaxTokenLength + 1];
  if (!file_ || !readScriptToken(file_, text)) return false;
  token = text;
  return true;
}

void ScriptReader::findKeyword(std::string_view keyword, KeywordFailure failure) {
  // With no file open, the search fails at once and the report names the keyword itself.
  if (!file_) {
    if (failure == KeywordFailure::LensFlares) lensKeywordSearchError(keyword);
    keywordSearchError(keyword);
  }
  vrk::findKeyword(file_, keyword, failure);
}

void ScriptReader::readInt(int& value) {
  if (file_) readScriptInteger(file_, value);
}

void ScriptReader::readFloat(float& value) {
  if (file_) readScriptFloat(file_, value);
}

std::string ScriptReader::readWord() {
  std::string token;
  nextToken(token);
  return token;
}

int ScriptReader::countTokens(std::string_view word) { return file_ ? countScriptTokens(file_, word) : 0; }

}  // namespace vrk
