// Token reader for the scene's text scripts (texture script, frame rate, lens flares).
// A script is a run of blank-separated tokens; "/*" and "*/" tokens open and close
// comments, which nest. Keys are searched forward from the current position.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vrk {

constexpr size_t kScriptTokenMax = 79;  // longer runs of non-blank characters are cut to this

// How a failed keyword search is reported.
enum class KeywordFailure {
  Script,      // the ordinary keyword-search report
  LensFlares,  // the lens-flare reader's own report
};

class ScriptReader {
 public:
  ScriptReader() = default;
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Opens a script as text through the DOS name resolver; false when it cannot be opened.
  bool open(std::string_view name);
  void close();
  void rewind();

  // Next token into token; false at the end of the file.
  bool nextToken(std::string& token);

  // Positions the reader just after the next occurrence of keyword outside comments.
  // At the end of the file the failure report of the given form is raised (the key of a
  // comment left open is "*/").
  void findKeyword(std::string_view keyword, KeywordFailure failure = KeywordFailure::Script);

  // Value readers: each takes the next token. A token that does not start with a number
  // (or no token at all) leaves value unchanged, as scanf does.
  void readInt(int& value);
  void readFloat(float& value);
  // The next token, or an empty string at the end of the file.
  std::string readWord();

  // Number of tokens equal to word from the start to the end of the file, comments
  // included; leaves the reader at the end of the file.
  int countTokens(std::string_view word);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vrk
