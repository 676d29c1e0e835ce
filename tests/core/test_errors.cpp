// The fatal report forms, their exact text and streams.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/settings.h"
#include "engine/read3ds.h"

namespace vrk {
namespace {

// When raise throws nothing, the failure is recorded and a default error is returned so the loop
// goes on to its next case.
FatalError capture(void (*raise)()) {
  try {
    raise();
  } catch (const FatalError& error) {
    return error;
  }
  ADD_FAILURE() << "no fatal error raised";
  return {};
}

TEST(FatalReport, FormsHaveTheirExactText) {
  resetSettings();
  // The keyword forms print this name as their third line.
  copyName(textureScriptName, "scenes\\vent\\ventil.tex");
  struct Case {
    const char* label;
    void (*raise)();
    FatalKind kind;
    const char* text;
  } cases[] = {
      {"general", [] { fatalError("Unable to open initialisation script !\n"); }, FatalKind::General,
       ".VRK. - Error Handler -\nUnable to open initialisation script !\nEngine stopped...\n"},
      {"formatted", [] { fatalErrorf("File %s does not exist\n", "vemo-1.xm"); }, FatalKind::General,
       ".VRK. - Error Handler -\nFile vemo-1.xm does not exist\nEngine stopped...\n"},
      {"keyword", [] { keywordSearchError("FOG"); }, FatalKind::KeywordSearch,
       ".VRK. - Error Handler -\nString ERROR !\nscenes\\vent\\ventil.tex\n"
       "Impossible de trouver la chaine --> FOG\nEngine stopped...\n"},
      {"lens keyword", [] { lensKeywordSearchError("SPEED"); }, FatalKind::LensKeyword,
       ".VRK. - Error Handler -\nString ERROR in vrk_lensTools_searchString!\nscenes\\vent\\ventil.tex\n"
       "Impossible de trouver la chaine --> SPEED\nEngine stopped...\n"},
      {"3D Studio reader: its own complete report", [] { sceneReaderError("Unable to open 3DS file"); },
       FatalKind::Complete, ".VRK. - 3D Studio Reader Error Handler -\n--> Unable to open 3DS file\nProgram Aborted\n"},
      {"system", [] { systemError("VESA Failure - Failed to change resolution\nUNIVBE Required\n", 0); },
       FatalKind::System, "VESA Failure - Failed to change resolution\nUNIVBE Required\n code 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const FatalError error = capture(c.raise);
    EXPECT_EQ(error.kind, c.kind);
    // Each form wraps the message in the header and "Engine stopped..." except two. The Complete
    // kind is printed exactly as raised. The System kind appends " code " and its number.
    EXPECT_EQ(formatFatalReport(error), c.text);
  }
}

TEST(FatalReport, KeywordReportShowsEmptyLineWithoutScript) {
  // After the reset no texture script name is set, so the keyword report's script line is empty:
  // the expected text has two newlines in a row.
  resetSettings();
  const FatalError error = capture([] { keywordSearchError("XM_NAME"); });
  EXPECT_EQ(formatFatalReport(error),
            ".VRK. - Error Handler -\nString ERROR !\n\nImpossible de trouver la chaine --> XM_NAME\n"
            "Engine stopped...\n");
}

}  // namespace
}  // namespace vrk
