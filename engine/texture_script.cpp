// Reader of the texture script: fog, render types, texture slots and lens-flare pictures.
#include "engine/texture_script.h"

#include <cstdint>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/script.h"
#include "video/framebuffer.h"

namespace vrk {

namespace {

// Render types (script values) that read a second picture.
bool hasSecondPicture(int type) { return type == 8 || type == 9 || type == 12 || type == 13; }
// Render types drawn with a fogged 8-bit texture when fog is on.
bool isFoggable(int type) { return type == 0 || type == 2 || type == 3; }
// Fogged render types are shifted by this offset, so 0, 2 and 3 become 20, 22 and 23.
constexpr int kFogTypeOffset = 20;  // 0, 2, 3 become 20, 22, 23 with fog

// The outer modulo adds nothing to an address that is already aligned. For example, 0x10010 with
// 0x10000 is moved up by 0xFFF0 to 0x20000.
uint8_t* alignUp(uint8_t* address, uintptr_t alignment) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(address);
  return address + ((alignment - value % alignment) % alignment);
}

// Hands out the slots of the two pixel blocks in order, refusing more slots than counted.
class SlotAllocator {
 public:
  // Both cursors start at the aligned beginning of their block. A cursor is null when its block
  // was not allocated because there are no slots.
  SlotAllocator(Scene& s, int n8, int n16, const char* scriptName)
      : s_(s), left8_(n8), left16_(n16), scriptName_(scriptName) {
    next16_ = s.rawTextDataStart ? alignUp(s.rawTextDataStart, kTexture16Alignment) : nullptr;
    next8_ = s.rawTextData8Start ? alignUp(s.rawTextData8Start, kTexture8Alignment) : nullptr;
  }

  // This is the index the next take will use, so callers record it in the material before calling
  // take.
  int32_t next() const { return slot_; }

  // The call is fatal once this depth's quota from the counting pass is spent or the slot array is
  // full, which keeps the loading pass inside the blocks. Each slot advances its cursor by one
  // full alignment stride, so every texture starts on an aligned address.
  Texture& take(TextureDepth depth) {
    int& left = depth == TextureDepth::Bits8 ? left8_ : left16_;
    if (left <= 0 || slot_ >= s_.nbrmaterial) {
      fatalErrorf("Le script texture %s demande plus de textures qu'il n'en declare\n", scriptName_);
    }
    --left;
    Texture& slot = s_.rawtext[slot_++];
    if (depth == TextureDepth::Bits8) {
      slot.kind = kTexture8;
      slot.pixels8 = next8_;
      next8_ += kTexture8Alignment;
    } else {
      slot.kind = kTexture16;
      slot.pixels16 = reinterpret_cast<uint16_t*>(next16_);
      next16_ += kTexture16Alignment;
    }
    return slot;
  }

 private:
  Scene& s_;
  int left8_;
  int left16_;
  const char* scriptName_;
  int32_t slot_ = 0;
  uint8_t* next16_ = nullptr;
  uint8_t* next8_ = nullptr;
};

// For example, directory "pictures/", name "a" and compression 1 give "pictures/a.VPK".
struct PictureSource {
  int compression = 0;    // non-zero: packed ".VPK" pictures, else ".PCX"
  std::string directory;  // put unchanged in front of every picture name
  std::string path(const std::string& name) const { return directory + name + (compression ? ".VPK" : ".PCX"); }
};

void loadPicture(const PictureSource& source, TextureDepth depth, Texture& slot, const std::string& name) {
  const std::string path = source.path(name);
  if (source.compression) {
    vrk_loadPackedTexture(depth, slot, path.c_str());
  } else {
    vrk_loadPcxTexture(depth, slot, path.c_str());
  }
}

// Reads the fog keys; returns whether fog is on.
bool readFog(ScriptReader& script) {
  // The fog distance is reset first, so a script with fog off leaves kNoFogDistance and a black
  // fog colour. A missing FOG key is fatal.
  fogDistance = kNoFogDistance;
  script.rewind();
  script.findKeyword("FOG");
  int r = 0, g = 0, b = 0;
  const bool fog = script.readWord() == "YES";
  if (fog) {
    script.findKeyword("FOG_DISTANCE");
    script.readFloat(fogDistance);
    script.findKeyword("FOG_COLOR");
    script.readInt(r);
    script.readInt(g);
    script.readInt(b);
  }
  setFogColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
  return fog;
}

}  // namespace

void vrk_readTextureScript(const char* scriptName) {
  Scene& s = *currentScene;
  // This is captured before the allocation overwrites nbrmaterial with the slot count.
  const int32_t fileMaterials = s.nbrmaterial;
  ScriptReader script;
  if (!script.open(scriptName)) {
    fatalError("Impossible d'ouvrir le script texture demande.\nVerifier le script d'initialisation.\n");
  }

  script.findKeyword("VERSION");
  int version = 0;
  script.readInt(version);
  if (version != kTextureScriptVersion) {
    fatalErrorf("La version actuelle de script supportee est : %d\nLa version du script %s devant etre utilisee est : %d\n",
                kTextureScriptVersion, scriptName, version);
  }

  const bool fog = readFog(script);
  const int materials = script.countTokens("MATERIAL");
  const int lensPictures = script.countTokens("LENS_TEXTURE");

  int n8 = 0;
  int n16 = 0;
  // countTokens leaves the reader at the end of the file, so each pass has to rewind.
  script.rewind();
  // Every material reserves one slot, even type 1 and unfogged type 0, which load nothing.
  // Two-picture types reserve a second 16-bit slot. For example, with fog on, type 2 adds one
  // 8-bit slot and type 8 adds two 16-bit slots.
  for (int i = 0; i < materials; ++i) {
    script.findKeyword("RENDER_TYPE");
    int type = 0;
    script.readInt(type);
    if (hasSecondPicture(type)) ++n16;
    if (fog && isFoggable(type)) {
      ++n8;
    } else {
      ++n16;
    }
  }

  // The lens-flare pictures are always 16-bit, so they are added to the 16-bit count.
  vrk_readTextureScript_allocateRawTextureBuffers(n8, n16 + lensPictures);
  SlotAllocator slots(s, n8, n16 + lensPictures, scriptName);

  PictureSource source;
  script.rewind();
  script.findKeyword("COMPRESSION");
  script.readInt(source.compression);
  script.findKeyword("DIRECTORY");
  source.directory = script.readWord();

  for (int i = 0; i < materials; ++i) {
    script.findKeyword("RENDER_TYPE");
    int type = 0;
    script.readInt(type);
    // Blocks beyond the scene file's materials are read and loaded but given to no material.
    Material* material = i < fileMaterials ? &s.material[i] : nullptr;
    const bool fogged = fog && isFoggable(type);
    if (material) material->renderType = fogged ? type + kFogTypeOffset : type;
    const TextureDepth depth = fogged ? TextureDepth::Bits8 : TextureDepth::Bits16;
    // Types above 1 read one or two FILE pictures and type 1 reads a COLOR. Type 0 and negative
    // types read nothing more.
    if (type > 1) {
      script.findKeyword("FILE");
      std::string name = script.readWord();
      if (material) material->texture = slots.next();
      loadPicture(source, depth, slots.take(depth), name);
      if (hasSecondPicture(type)) {
        script.findKeyword("FILE");
        name = script.readWord();
        if (material) material->texture2 = slots.next();
        loadPicture(source, depth, slots.take(depth), name);
      }
    } else if (type == 1) {
      script.findKeyword("COLOR");
      int r = 0, g = 0, b = 0;
      script.readInt(r);
      script.readInt(g);
      script.readInt(b);
      if (material) {
        // Each component keeps its top five bits. For example, 200, 100, 50 gives (25 << 10) + (12
        // << 5) + 6 = 25990.
        material->flatColor = (((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3));
        material->texture = material->texture2 = 0;
      }
    }
  }

  // The lens pictures take the slots directly after all material slots.
  const int32_t firstLens = slots.next();
  for (int i = 0; i < lensPictures; ++i) {
    script.findKeyword("LENS_TEXTURE");
    const std::string name = script.readWord();
    loadPicture(source, TextureDepth::Bits16, slots.take(TextureDepth::Bits16), name);
  }
  s.firstLensSlot = firstLens;
  s.nbrLensPicture = lensPictures;

  // The search goes on from the last LENS_TEXTURE, taking one LENS_MAP per omni light. A value
  // equal to the picture count passes the check and is mapped to the last picture. For example,
  // firstLens 10 with 2 pictures and value 2 gives slot 12, which becomes 11.
  for (int32_t i = 0; i < s.nbromni; ++i) {
    script.findKeyword("LENS_MAP");
    int value = 0;
    script.readInt(value);
    if (value > lensPictures) {
      fatalError("Attention index lensMap trop grand compare au nombre de texture r\x82" "ellement charge\n");
    }
    if (firstLens + value < 0) fatalErrorf("LENS_MAP %d de la lumiere %d ne designe aucune texture\n", value, i);
    s.omniLight[i].lensMap = lastLensPictureAtMost(s, firstLens + value);
  }
}

}  // namespace vrk
