// A scene of the data set as its recipe builds it: the 3D Studio scene, the texture script
// that goes with it (materials, fog, lens flares) and its textures. One recipe per scene
// lives in tools/vrkdata/scenes/; scenes.cpp writes them.
#pragma once

#include <string>
#include <vector>

#include "tools/vrkdata/common.h"
#include "tools/vrkdata/texture_fields.h"
#include "tools/vrkdata/writer3ds.h"

namespace vrk::data {

struct TextureDef {
  std::string name;
  TextureField field;  // 0 to 1; index 0 (black) where negative
  Ramp ramp;
};

struct MaterialUse {
  int renderType;
  std::vector<std::string> files;
  int r = 0, g = 0, b = 0;  // flat colour
};

struct LensBlock {
  std::vector<int> frames;
  float radius1;
  int speed;
  float scaleX = 1, scaleY = 1;
};

struct ScenePack {
  std::string dir;       // "scenes/intro"
  std::string dosDir;    // "scenes\intro\"
  std::string file3ds;   // "introm27.3ds"
  std::string script;    // "introm27.tex"
  std::string track;     // "introm27.vpk" or empty
  int frameRate = 1;
  bool fog = false;
  float fogDistance = 0;
  int fogR = 0, fogG = 0, fogB = 0;
  bool pcx = false;
  SceneDef def;
  std::vector<MaterialUse> uses;  // one per def.materials entry
  std::vector<TextureDef> textures;
  std::vector<std::string> lensTextures;
  std::vector<LensBlock> lenses;  // one per light
};

// Adds a material to the scene and its use to the script; returns its index.
int addMaterial(ScenePack& p, const std::string& name, MaterialUse use);

// The recipes, in show order.
ScenePack creditsScene();  // scenes/intro/introm27.3ds
ScenePack fanScene();      // scenes/vent/ventil2b.3ds
ScenePack cqucheScene();   // scenes/cquche/cquche.3ds
ScenePack incubScene();    // scenes/incub/incub3.3ds
ScenePack oeilScene();     // scenes/oeil/oeilopt2.3ds
ScenePack accesScene();    // scenes/acces/accesa3.3ds
ScenePack finalScene();    // scenes/final2/final2cc.3ds
ScenePack nouvoScene();    // scenes/nouvo/nouvoa2.3ds
ScenePack lightScene();    // scenes/env/light4b.3ds

}  // namespace vrk::data
