// The script reader object: keyword search with nested comments, both failure forms,
// scanf-style values and long tokens.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/script.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

TEST(ScriptReader, KeywordSearchTable) {
  struct Case {
    const char* label;
    const char* text;
    const char* key;
    const char* next;     // the token after the key, or nullptr when the search fails
    const char* missing;  // the key the failure names
  } cases[] = {
      {"plain", "A 1 KEY value", "KEY", "value", nullptr},
      {"inside a comment", "/* KEY x */ KEY y", "KEY", "y", nullptr},
      {"nested comments", "/* /* KEY a */ KEY b */ KEY c", "KEY", "c", nullptr},
      {"marker must be a token of its own", "/*KEY d", "KEY", nullptr, "KEY"},
      {"prefix of a token is no key", "KEYS e KEY f", "KEY", "f", nullptr},
      {"only in a comment", "/* KEY */", "KEY", nullptr, "KEY"},
      {"comment left open", "/* /* */ KEY", "KEY", nullptr, "*/"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(dir / "s.txt", c.text);
    ScriptReader script;
    ASSERT_TRUE(script.open((dir / "s.txt").string()));
    try {
      script.findKeyword(c.key);
      ASSERT_NE(c.next, nullptr);
      EXPECT_EQ(script.readWord(), c.next);
    } catch (const FatalError& e) {
      ASSERT_NE(c.missing, nullptr);
      EXPECT_EQ(e.kind, FatalKind::KeywordSearch);
      EXPECT_EQ(e.keyword, c.missing);
    }
  }
}

TEST(ScriptReader, ValuesAndLongTokens) {
  TempDir dir;
  writeFile(dir / "s.txt", "12 x 2.5 7abc " + std::string(100, 'L') + " END");
  // Numbers are read as scanf reads them: "x" is left for the next read, "7abc" gives 7
  // and leaves "abc".
  ScriptReader script;
  ASSERT_TRUE(script.open((dir / "s.txt").string()));
  int i = -1;
  script.readInt(i);
  EXPECT_EQ(i, 12);
  script.readInt(i);  // "x" is no integer: unchanged
  EXPECT_EQ(i, 12);
  EXPECT_EQ(script.readWord(), "x");
  float f = 0.0f;
  script.readFloat(f);
  EXPECT_EQ(f, 2.5f);
  script.readInt(i);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(script.readWord(), "abc");
  EXPECT_EQ(script.readWord(), std::string(79, 'L'));  // cut to 79 characters
  EXPECT_EQ(script.readWord(), "END");
  EXPECT_EQ(script.readWord(), "");
  EXPECT_EQ(script.countTokens("END"), 1);
}

TEST(ScriptReader, LensFlareFormAndDeepComments) {
  TempDir dir;
  // A million open comments: the search must neither recurse that deep nor find KEY.
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "/* ";
  writeFile(dir / "s.txt", text + "KEY");
  ScriptReader script;
  ASSERT_TRUE(script.open((dir / "s.txt").string()));
  try {
    script.findKeyword("KEY", KeywordFailure::LensFlares);
    ADD_FAILURE() << "KEY found inside a comment";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.kind, FatalKind::LensKeyword);
    EXPECT_EQ(e.keyword, "*/");
  }
}

}  // namespace
}  // namespace vrk
