// Script reading shared by the initialisation script and the scene's texture, frame-rate
// and lens-flare readers: whitespace-separated tokens of at most 79 characters, nested
// "/*" "*/" comments, the forward-only keyword search and scanf-style values.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vrk {

constexpr std::size_t kMaxTokenLength = 79;  // longer runs of non-blank characters are cut

// How a failed keyword search is reported.
enum class KeywordFailure {
  Script,      // the ordinary keyword-search report
  LensFlares,  // the lens-flare reader's own report
};

// Reads the next token (a maximal run of non-blank characters) into token, which holds
// kMaxTokenLength + 1 characters. A longer run is cut to kMaxTokenLength characters and
// the rest of it is skipped. Returns false at end of file.
bool readScriptToken(std::FILE* file, char (&token)[kMaxTokenLength + 1]);

// Positions file just after the next occurrence of keyword, skipping nested comments; it
// never rewinds. When the keyword is not found before end of file, raises the failure
// report of the given form, naming "*/" when the end came inside a comment.
void findKeyword(std::FILE* file, std::string_view keyword, KeywordFailure failure = KeywordFailure::Script);

// Reads the next token into a name buffer of the given size (cut to fit). Returns false
// at end of file, leaving the buffer unchanged.
bool readScriptString(std::FILE* file, char* destination, std::size_t size);
template <std::size_t N>
bool readScriptString(std::FILE* file, char (&destination)[N]) {
  return readScriptString(file, destination, N);
}

// Reads the next integer ("%d") or float ("%f") as scanf does: blanks, then the number's
// characters. Returns false, leaving value unchanged, when no number comes next.
bool readScriptInteger(std::FILE* file, int& value);
bool readScriptFloat(std::FILE* file, float& value);

// Number of tokens equal to word from the start of the file to its end, comments
// included; leaves the file at its end.
int countScriptTokens(std::FILE* file, std::string_view word);

// An open script file (through the DOS name resolver) with the readers above.
class ScriptReader {
 public:
  ScriptReader() = default;
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Opens a script as text; false when it cannot be opened.
  bool open(std::string_view name);
  void close();
  void rewind();

  // Next token into token; false at the end of the file (or with no file open).
  bool nextToken(std::string& token);
  void findKeyword(std::string_view keyword, KeywordFailure failure = KeywordFailure::Script);
  // Values: a missing number leaves value unchanged.
  void readInt(int& value);
  void readFloat(float& value);
  // The next token, or an empty string at the end of the file.
  std::string readWord();
  // countScriptTokens on this file.
  int countTokens(std::string_view word);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vrk
