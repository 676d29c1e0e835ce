// Scripts: the tokenizer over the whole input, the keyword search with numbers and words
// after each key, and the initialisation script reader (whose texture script may be the
// same file).
#include <string>

#include "core/script.h"
#include "core/settings.h"
#include "fuzz_support.h"
#include "runtime/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("vrk.ini", data, size);

  ScriptReader script;
  fuzz::require(script.open("vrk.ini"), "script opens");
  std::string token;
  while (script.nextToken(token)) fuzz::require(token.size() <= kMaxTokenLength, "token length");
  script.rewind();
  fuzz::runReader([&] {
    for (const char* key : {"VERSION", "FOG", "FRAME_RATE", "RENDER_TYPE", "FILE"}) {
      script.findKeyword(key);
      int integer = 0;
      float real = 0.0f;
      script.readInt(integer);
      script.readFloat(real);
      script.readWord();
    }
  });
  script.close();

  resetSettings();
  fuzz::runReader([] { readInitScript("vrk.ini"); });
  return 0;
}
