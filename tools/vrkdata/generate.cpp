// Orchestration of the generator: every file the show opens, in show order.
#include "tools/vrkdata/generate.h"

#include "tools/vrkdata/font.h"
#include "tools/vrkdata/pictures.h"
#include "tools/vrkdata/tracks.h"
#include "tools/vrkdata/tunnel.h"
#include "tools/vrkmusic/music.h"

namespace vrk::data {

// The texture script name is spliced into the TEXTURE_SCRIPT line; the rest of the script is
// fixed.
std::string initScript(const std::string& textureScript) {
  return "/* VRK initialisation script of the generated data set (vrkdata) */\n\n"
         "TEXTURE_SCRIPT " + textureScript + "\n"
         "MIDAS_MODE 1\n"
         "XM_NAME vemo-1.xm\n";
}

GenerateResult generateDataSet(const std::string& root, bool verbose) {
  Output out(root, verbose);
  // Files are written in the order the show opens them: script and font, modules 1 to 4, pictures,
  // tunnel and sphere, scenes, then tracks.
  out.writeText("VRK.INI", initScript());
  out.writeFile("vrkdata/font4x7.raw", makeDebugFontFile());
  out.step("initialisation script and debug font");

  for (int module = 1; module <= 4; ++module) {
    out.writeFile(music::moduleFileName(module), music::composeModule(module));
  }
  out.step("music modules");

  writePictures(out);
  writeTunnelAndSphere(out);

  GenerateResult result;
  result.scenes = writeScenes(out);
  for (const SceneSummary& s : result.scenes) {
    // Scenes with no track name get no track file. Each track is built from the root folder and
    // the scene's texture script after writeScenes has run.
    if (s.track.empty()) continue;
    out.writeGz(s.track, makeSectorTrack(out.root(), s.textureScriptDos));
  }
  out.step("precalculated tracks");
  // The totals cover every file written through out, tracks included.
  result.files = out.fileCount();
  result.bytes = out.byteCount();
  return result;
}

}  // namespace vrk::data
