// The whole stand-in data set of the show, written below one folder.
#pragma once

#include <string>
#include <vector>

#include "tools/vrkdata/scenes.h"

namespace vrk::data {

struct GenerateResult {
  size_t files = 0;
  uint64_t bytes = 0;
  std::vector<SceneSummary> scenes;
};

// Writes VRK.INI, datas/, scenes/ and vrkdata/ below root. Throws std::runtime_error when a
// file cannot be written. With verbose, prints one progress line per step.
GenerateResult generateDataSet(const std::string& root, bool verbose);

// The initialisation script of the data set; with a texture script name, one that names that
// script instead (what a sector-mode run on that scene reads: the scripts all hold
// SCENE_NAME and SECTOR_TRACK NONE).
std::string initScript(const std::string& textureScript = "scenes\\intro\\introm27.tex");

}  // namespace vrk::data
