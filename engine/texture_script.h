// The texture script of a scene: version, fog, the render type and pictures of every
// material, the lens-flare pictures, and the texture memory laid out for the span fillers.
#pragma once

#include <cstdint>

#include "core/constants.h"
#include "engine/scene.h"

namespace vrk {

constexpr int kTextureScriptVersion = 13;
constexpr uint32_t kTexture16Alignment = 131072;   // 16-bit textures start at multiples of 128 KB
constexpr uint32_t kTexture8Alignment = 65536;     // 8-bit textures start at multiples of 64 KB
constexpr float kNoFogDistance = 512000.0f;        // fogDistance when the script has no fog

// The picture readers the texture loaders call. The image formats supply them; every
// buffer they hand back belongs to the caller and is freed with std::free.
struct TexturePictureReaders {
  // Reads a 256 x 256 8-bit packed picture (".VPK"): a new 768-byte palette and 65536
  // palette indices. Fatal on failure.
  void (*loadVpkTexture8)(const char* path, uint8_t** palette, uint8_t** pixels);
  // Reads a 256-colour PCX picture. A slot that holds no buffer gets a new one (width x
  // height indices, 768 palette bytes); a slot that holds one is written into. Gives the
  // picture's width and height. Fatal on failure.
  void (*loadPcxTexture)(const char* path, uint8_t** pixels, uint8_t** palette, int* width, int* height);
  // Builds the slot's fogTable from its palette and the fog colour, and adds its size to
  // the current scene's memUsed.
  void (*buildFogTable)(Texture* slot);
};

// Installs the picture readers used by every later texture load.
void setTexturePictureReaders(const TexturePictureReaders& readers);
const TexturePictureReaders& texturePictureReaders();

// Reads the texture script scriptName into the current scene. Fatal on every failure.
void vrk_readTextureScript(const char* scriptName);

// Allocates the slot array and the two pixel blocks of the current scene for n8 8-bit and
// n16 16-bit slots; nbrmaterial becomes n8 + n16.
void vrk_readTextureScript_allocateRawTextureBuffers(int n8, int n16);

// Loaders of one picture into a slot whose kind and pixel pointer are already set.
enum class TextureDepth { Bits8, Bits16 };
void vrk_loadPcxTexture(TextureDepth depth, Texture& slot, const char* path);
void vrk_loadPackedTexture(TextureDepth depth, Texture& slot, const char* path);

// The texture reader's LENS_MAP and the flare cycles agree on the slots past the last
// lens-flare picture (a value equal to the number of pictures, or a cycle shifted by a
// FILE word in a comment): they show the last picture, or none (-1) when there is none.
inline int32_t lastLensPictureAtMost(const Scene& s, int32_t slot) {
  const int32_t last = s.firstLensSlot + s.nbrLensPicture - 1;
  if (slot <= last) return slot;
  return s.nbrLensPicture > 0 ? last : -1;
}

// RGB555 of a palette entry (top five bits of each component).
inline uint16_t paletteColor555(const uint8_t* palette, int index) {
  const uint8_t* rgb = palette + 3 * index;
  return static_cast<uint16_t>(((rgb[0] >> 3) << 10) | ((rgb[1] >> 3) << 5) | (rgb[2] >> 3));
}

}  // namespace vrk
