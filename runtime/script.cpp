// Script tokens, comments and the keyword search.
#include "runtime/script.h"

#include <cctype>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/settings.h"

namespace vrk {
namespace {

bool isBlank(int c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool readScriptToken(std::FILE* file, char (&token)[kMaxTokenLength + 1]) {
  int c = std::fgetc(file);
  while (c != EOF && isBlank(c)) c = std::fgetc(file);
  if (c == EOF) return false;
  std::size_t length = 0;
  while (c != EOF && !isBlank(c)) {
    if (length < kMaxTokenLength) token[length++] = static_cast<char>(c);
    c = std::fgetc(file);
  }
  token[length] = '\0';
  // The blank that ended the token is consumed, as a formatted string read would leave
  // it; the next read skips blanks anyway.
  return true;
}

void findKeyword(std::FILE* file, const char* keyword) {
  char token[kMaxTokenLength + 1];
  for (;;) {
    if (!readScriptToken(file, token)) keywordSearchError(keyword);
    if (std::strcmp(token, "/*") == 0) {
      findKeyword(file, "*/");  // the recursion makes comments nest
      continue;
    }
    if (std::strcmp(token, keyword) == 0) return;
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
  if (std::fscanf(file, "%d", &parsed) != 1) return false;
  value = parsed;
  return true;
}

}  // namespace vrk
