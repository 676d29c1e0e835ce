// Orchestration of the generator: every file the show opens, in show order.
#include "tools/vrkdata/generate.h"

#include "tools/vrkdata/font.h"
#include "tools/vrkdata/pictures.h"
#include "tools/vrkdata/tunnel.h"
#include "tools/vrkmusic/music.h"

namespace vrk::data {

std::string initScript(const std::string& textureScript) {
  return "/* VRK initialisation script of the generated data set (vrkdata) */\n\n"
         "TEXTURE_SCRIPT " + textureScript + "\n"
         "MIDAS_MODE 1\n"
         "XM_NAME vemo-1.xm\n";
}

std::vector<uint8_t> allVisibleTrack(int objects, int frames) {
  std::vector<uint8_t> track;
  track.reserve(8 + static_cast<size_t>(objects) * frames * 4);
  putU32(track, static_cast<uint32_t>(objects));
  putU32(track, static_cast<uint32_t>(frames));
  for (int i = 0; i < objects * frames; ++i) putU32(track, 1);
  return track;
}

GenerateResult generateDataSet(const std::string& root, bool verbose) {
  Output out(root, verbose);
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
    if (s.track.empty()) continue;
    // FIXME: make each track with the program's own sector mode on the generated scene (an
    // initialisation script initScript(s.textureScriptDos) in the tree, the sector run, then
    // its "PRECA.TRK" gzip-compressed to s.track); until the sector mode exists every object
    // is marked visible in every frame, which the show accepts (it only draws more).
    out.writeGz(s.track, allVisibleTrack(s.objects, s.frames));
  }
  out.step("precalculated tracks");
  result.files = out.fileCount();
  result.bytes = out.byteCount();
  return result;
}

}  // namespace vrk::data
