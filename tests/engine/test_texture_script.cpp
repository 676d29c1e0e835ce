// The texture script: version, fog, render types, slot counting, paths and texture memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "core/engine_state.h"
#include "core/errors.h"
#include "engine/texture_script.h"
#include "engine_fixtures.h"
#include "test_util.h"

namespace vrk {
namespace {

using namespace vrk::test;

// A scene record with materials and omni lights only, as the 3DS reader leaves them.
struct ScriptScene {
  Scene s{};
  ScriptScene(int materials, int lights) {
    s.nbrmaterial = materials;
    s.material = static_cast<Material*>(std::calloc(materials + 1, sizeof(Material)));
    for (int i = 0; i < materials; ++i) s.material[i].renderType = 77;  // value of the file
    s.nbromni = lights;
    s.omniLight = static_cast<OmniLight*>(std::calloc(lights + 1, sizeof(OmniLight)));
    currentScene = &s;
  }
  ~ScriptScene() { freeSceneArrays(s); }
};

class TextureScript : public testing::Test {
 protected:
  void SetUp() override { resetEngineForTest(); }
  // Writes the script and reads it into the scene.
  void read(ScriptScene& scene, const std::string& text) {
    writeFile(dir_ / "scene.tex", text);
    ScopedCurrentDir cd(dir_.path());
    vrk_readTextureScript("scene.tex");
    (void)scene;
  }
  FatalError readFailure(ScriptScene& scene, const std::string& text) {
    try {
      read(scene, text);
    } catch (const FatalError& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return {};
  }
  TempDir dir_;
};

TEST_F(TextureScript, FogAndRenderTypesTable) {
  struct Case {
    const char* label;
    const char* fog;  // fog keys
    int type;
    int renderType;
    int kind;
    float fogDistance;
    uint16_t background;
  } cases[] = {
      {"fog off, type 2", "FOG NO", 2, 2, kTexture16, 512000.0f, 0},
      {"any word but YES", "FOG yes FOG_DISTANCE 10", 2, 2, kTexture16, 512000.0f, 0},
      {"fog on, type 2 becomes 22, 8-bit", "FOG YES FOG_DISTANCE 3000.5 FOG_COLOR 255 128 7", 2, 22, kTexture8, 3000.5f,
       (31 << 10) | (16 << 5) | 0},
      {"fog on, type 3 becomes 23", "FOG YES FOG_DISTANCE 100 FOG_COLOR 0 0 255", 3, 23, kTexture8, 100.0f, 31},
      {"fog on, type 5 stays, 16-bit", "FOG YES FOG_DISTANCE 100 FOG_COLOR 0 0 0", 5, 5, kTexture16, 100.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    resetEngineForTest();
    ScriptScene scene(1, 0);
    read(scene, std::string("VERSION 13\n") + c.fog + "\nMATERIAL COMPRESSION 0 DIRECTORY tex\\ RENDER_TYPE " +
                    std::to_string(c.type) + " FILE WALL\n");
    EXPECT_EQ(scene.s.material[0].renderType, c.renderType);
    EXPECT_EQ(scene.s.material[0].texture, 0);
    ASSERT_EQ(scene.s.nbrmaterial, 1);
    EXPECT_EQ(scene.s.rawtext[0].kind, c.kind);
    EXPECT_EQ(scene.s.rawtext[0].width, 256);
    EXPECT_EQ(scene.s.rawtext[0].palette, nullptr);
    EXPECT_EQ(fogDistance, c.fogDistance);
    EXPECT_EQ(backgroundColor, c.background);
    EXPECT_EQ(loadedPictures(), std::vector<std::string>{"tex\\WALL.PCX"});
    if (c.kind == kTexture8) {
      EXPECT_NE(scene.s.rawtext[0].fogTable, nullptr);
      EXPECT_EQ(scene.s.rawtext[0].pixels8[257], 2);  // index (x + y) & 255 copied as is
    } else {
      // Palette entry i is (i, 255 - i, i / 2): texel (1, 1) has index 2.
      EXPECT_EQ(scene.s.rawtext[0].pixels16[257], (0 << 10) | (31 << 5) | 0);
      EXPECT_EQ(scene.s.rawtext[0].pixels16[255 * 256 + 255], paletteColor555([] {
                  static uint8_t p[768];
                  fakePalette(p);
                  return p;
                }(), 254));
    }
  }
}

TEST_F(TextureScript, SlotCountsPathsAndAlignment) {
  ScriptScene scene(4, 2);
  read(scene,
       "VERSION 13 FOG YES FOG_DISTANCE 800 FOG_COLOR 10 20 30\n"
       "COMPRESSION 1 DIRECTORY datas\n"
       "MATERIAL RENDER_TYPE 8 FILE A1 FILE A2\n"
       "MATERIAL RENDER_TYPE 1 COLOR 255 0 8\n"
       "MATERIAL RENDER_TYPE 0\n"
       "MATERIAL RENDER_TYPE 2 FILE B\n"
       "LENS_TEXTURE FL0 LENS_TEXTURE FL1\n"
       "LENS_MAP 1 LENS_MAP 2\n");
  const Scene& s = scene.s;
  // 8: two 16-bit slots; 1: one 16-bit; 0 with fog: one 8-bit (unused); 2 with fog: 8-bit;
  // two lens pictures: 16-bit.
  ASSERT_EQ(s.nbrmaterial, 7);
  EXPECT_EQ(s.material[0].texture, 0);
  EXPECT_EQ(s.material[0].texture2, 1);
  EXPECT_EQ(s.material[1].renderType, 1);
  EXPECT_EQ(s.material[1].flatColor, (31 << 10) | (0 << 5) | 1);
  EXPECT_EQ(s.material[2].renderType, 20);
  EXPECT_EQ(s.material[3].renderType, 22);
  EXPECT_EQ(s.material[3].texture, 2);
  EXPECT_EQ(s.rawtext[2].kind, kTexture8);
  // Lens pictures follow the material pictures; LENS_MAP 2 = number of lens pictures is
  // accepted and shows the last one.
  EXPECT_EQ(s.omniLight[0].lensMap, 4);
  EXPECT_EQ(s.omniLight[1].lensMap, 4);
  EXPECT_EQ(loadedPictures(),
            (std::vector<std::string>{"datasA1.VPK", "datasA2.VPK", "datasB.VPK", "datasFL0.VPK", "datasFL1.VPK"}));
  // Four 16-bit slots used and counted, two 8-bit; 16-bit at 128 KB, 8-bit at 64 KB.
  const uint16_t* previous = nullptr;
  for (int i : {0, 1, 3, 4}) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(s.rawtext[i].pixels16);
    EXPECT_EQ(address % 131072, 0u) << i;
    EXPECT_GE(reinterpret_cast<const uint8_t*>(s.rawtext[i].pixels16), s.rawTextDataStart);
    if (previous) {
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.rawtext[i].pixels16) - reinterpret_cast<const uint8_t*>(previous),
                131072);
    }
    previous = s.rawtext[i].pixels16;
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.rawtext[2].pixels8) % 65536, 0u);
  EXPECT_LE(s.rawtext[3].pixels16 + 65536,
            reinterpret_cast<const uint16_t*>(s.rawTextDataStart + 5 * 131072 + 131071));
  // 7 slots of 32 bytes, 5 x 128 KB + 128 KB - 1, 2 x 64 KB + 64 KB - 1, one fog table.
  EXPECT_EQ(s.memUsed, 7u * 32 + 5u * 131072 + 131071 + 2u * 65536 + 65535 + 131072);
}

TEST_F(TextureScript, FailuresTable) {
  struct Case {
    const char* label;
    int materials, lights;
    std::string script;
    std::string message;  // general report text, or the missing key
    FatalKind kind;
  } cases[] = {
      {"version 12", 0, 0, "VERSION 12", "La version actuelle de script supportee est : 13\nLa version du script scene.tex devant etre utilisee est : 12\n",
       FatalKind::General},
      {"version in a comment only", 0, 0, "/* VERSION 13 */", "VERSION", FatalKind::KeywordSearch},
      {"MATERIAL in a comment is still counted", 1, 0,
       "VERSION 13 FOG NO /* MATERIAL */ MATERIAL COMPRESSION 0 DIRECTORY x RENDER_TYPE 1 COLOR 1 2 3", "RENDER_TYPE",
       FatalKind::KeywordSearch},
      {"LENS_MAP one past the lens pictures", 0, 1,
       "VERSION 13 FOG NO COMPRESSION 0 DIRECTORY x LENS_TEXTURE F LENS_MAP 2",
       "Attention index lensMap trop grand compare au nombre de texture r\x82" "ellement charge\n", FatalKind::General},
      {"more pictures than counted", 1, 0,
       "VERSION 13 FOG NO MATERIAL RENDER_TYPE 1 COLOR 0 0 0 COMPRESSION 0 DIRECTORY x RENDER_TYPE 8 FILE B FILE C",
       "Le script texture scene.tex demande plus de textures qu'il n'en declare\n", FatalKind::General},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    resetEngineForTest();
    ScriptScene scene(c.materials, c.lights);
    const FatalError e = readFailure(scene, c.script);
    EXPECT_EQ(e.kind, c.kind);
    if (c.kind == FatalKind::KeywordSearch) {
      EXPECT_EQ(e.keyword, c.message);
    } else if (!c.message.empty()) {
      EXPECT_EQ(e.message, c.message);
    }
  }
}

TEST_F(TextureScript, MissingScriptAndExtraBlocks) {
  {
    ScriptScene scene(0, 0);
    ScopedCurrentDir cd(dir_.path());
    try {
      vrk_readTextureScript("missing.tex");
      FAIL();
    } catch (const FatalError& e) {
      EXPECT_EQ(e.message, "Impossible d'ouvrir le script texture demande.\nVerifier le script d'initialisation.\n");
    }
  }
  // More blocks than materials: the extra block is read but goes to no material; fewer
  // blocks leave the file's render type.
  ScriptScene more(1, 0);
  read(more, "VERSION 13 FOG NO COMPRESSION 0 DIRECTORY x MATERIAL RENDER_TYPE 1 COLOR 0 0 0 MATERIAL RENDER_TYPE 5 FILE Z");
  EXPECT_EQ(more.s.material[0].renderType, 1);
  EXPECT_EQ(more.s.nbrmaterial, 2);
  ScriptScene fewer(2, 0);
  read(fewer, "VERSION 13 FOG NO COMPRESSION 0 DIRECTORY x MATERIAL RENDER_TYPE 1 COLOR 0 0 0");
  EXPECT_EQ(fewer.s.material[1].renderType, 77);
}

}  // namespace
}  // namespace vrk
