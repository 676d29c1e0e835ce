// The nine 3D scenes of the show with their texture scripts and textures.
#pragma once

#include <string>
#include <vector>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/writer3ds.h"

namespace vrk::data {

// What the generator made for one scene, for the track step and the tests.
struct SceneSummary {
  std::string file3ds;      // relative path on disk
  std::string textureScript;
  std::string textureScriptDos;  // its DOS name, as a texture script is named in scripts
  std::string track;        // relative path of the track file, empty for "NONE"
  int objects = 0;          // scene objects the reader creates
  int frames = 0;           // frames after the frame-rate factor
  int faces = 0;
};

// Writes every scene, its script and textures; returns one summary per scene in show order.
std::vector<SceneSummary> writeScenes(Output& out);

// The scene definitions themselves (used by the tests to check the writer).
std::vector<SceneDef> buildSceneDefs();

}  // namespace vrk::data
