// Script reading shared by the initialisation script and the scene, texture and
// frame-rate scripts: whitespace-separated tokens, nested "/*" "*/" comments and the
// forward-only keyword search.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vrk {

constexpr std::size_t kMaxTokenLength = 79;  // longer runs of non-blank characters are cut

// Reads the next token (a maximal run of non-blank characters) into token, which holds
// kMaxTokenLength + 1 characters. A longer run is cut to kMaxTokenLength characters and
// the rest of it is skipped. Returns false at end of file.
bool readScriptToken(std::FILE* file, char (&token)[kMaxTokenLength + 1]);

// Positions file just after the next occurrence of keyword, skipping nested comments.
// Raises the keyword-search failure when the keyword is not found before end of file.
void findKeyword(std::FILE* file, const char* keyword);

// Reads the next token into a name buffer of the given size (cut to fit). Returns false
// at end of file, leaving the buffer unchanged.
bool readScriptString(std::FILE* file, char* destination, std::size_t size);
template <std::size_t N>
bool readScriptString(std::FILE* file, char (&destination)[N]) {
  return readScriptString(file, destination, N);
}

// Reads the next integer (optional sign and decimal digits after blanks). Returns false,
// leaving value unchanged, when the next characters are not an integer.
bool readScriptInteger(std::FILE* file, int& value);

}  // namespace vrk
