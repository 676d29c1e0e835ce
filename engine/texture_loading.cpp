// Texture slot memory and the loaders that put one picture into a slot.
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "engine/texture_readers.h"
#include "engine/texture_script.h"

namespace vrk {

namespace {
// Each loader reads its function pointers from this set when it is called, so installing new
// readers affects only the loads made after that.
TexturePictureReaders gReaders = imageTextureReaders();  // tests may install fakes

constexpr int kTexels = kTextureSize * kTextureSize;
constexpr size_t kPaletteBytes = 768;

// Fills the slot's texels from a picture of count palette indices; texels the picture does
// not have are index 0 (8-bit) or black (16-bit).
void storeTexels(TextureDepth depth, Texture& slot, const uint8_t* indices, size_t count, const uint8_t* palette) {
  // The count is clamped to the slot, so a larger picture loses its extra indices. With no
  // picture, count is 0 and the whole slot is cleared.
  const size_t kept = count < static_cast<size_t>(kTexels) ? count : static_cast<size_t>(kTexels);
  if (depth == TextureDepth::Bits8) {
    std::memcpy(slot.pixels8, indices, kept);
    std::memset(slot.pixels8 + kept, 0, kTexels - kept);
    return;
  }
  // Each 16-bit texel is the RGB555 colour of its palette entry, so the palette must be valid
  // whenever at least one index is kept.
  for (size_t i = 0; i < kept; ++i) slot.pixels16[i] = paletteColor555(palette, indices[i]);
  for (size_t i = kept; i < static_cast<size_t>(kTexels); ++i) slot.pixels16[i] = 0;
}

// Only 8-bit slots get a fog table, and it is built while the slot's palette is still held.
void buildSlotFogTable(Texture& slot, const char* path) {
  if (!gReaders.buildFogTable) fatalErrorf("No fog table builder for the texture %s\n", path);
  gReaders.buildFogTable(&slot);
}

// The palette is needed only during a load. Nulling it means a later PCX load into this slot has a
// new palette allocated by the reader instead of writing into a freed one.
void releasePalette(Texture& slot) {
  std::free(slot.palette);
  slot.palette = nullptr;
}

}  // namespace

void setTexturePictureReaders(const TexturePictureReaders& readers) { gReaders = readers; }
const TexturePictureReaders& texturePictureReaders() { return gReaders; }

// nbrmaterial is overwritten with the slot count; with 0 nothing is allocated. Each block gets
// alignment - 1 spare bytes so that, once its start is rounded up, it still holds n full strides.
// For example, n16 = 2 gives 2 * 131072 + 131071 = 393215 bytes.
void vrk_readTextureScript_allocateRawTextureBuffers(int n8, int n16) {
  Scene& s = *currentScene;
  s.nbrmaterial = n8 + n16;
  if (s.nbrmaterial == 0) return;
  s.rawtext = static_cast<Texture*>(std::calloc(static_cast<size_t>(s.nbrmaterial), sizeof(Texture)));
  if (!s.rawtext) fatalError("malloc failure - S.rawtext in vrk_readTextureScript_allocateRawTextureBuffers in texture\n");
  s.memUsed += static_cast<uint32_t>(s.nbrmaterial) * kTextureSlotBytes;
  const size_t bytes16 = static_cast<size_t>(n16) * kTexture16Alignment + (kTexture16Alignment - 1);
  s.rawTextDataStart = static_cast<uint8_t*>(std::malloc(bytes16));
  if (!s.rawTextDataStart) fatalError("malloc failure - S.rawTextDataStart\n");
  s.memUsed += static_cast<uint32_t>(bytes16);
  const size_t bytes8 = static_cast<size_t>(n8) * kTexture8Alignment + (kTexture8Alignment - 1);
  s.rawTextData8Start = static_cast<uint8_t*>(std::malloc(bytes8));
  if (!s.rawTextData8Start) fatalError("malloc failure - S.rawTextData8Start\n");
  s.memUsed += static_cast<uint32_t>(bytes8);
}

// The palette is allocated before the call so the PCX reader writes into it, while the null
// surface makes the reader allocate the pixels. A width or height that is not positive counts as
// an empty picture.
void vrk_loadPcxTexture(TextureDepth depth, Texture& slot, const char* path) {
  slot.width = kTextureSize;
  slot.height = kTextureSize;
  if (!gReaders.loadPcxTexture) fatalErrorf("No PCX reader for the texture %s\n", path);
  slot.palette = static_cast<uint8_t*>(std::malloc(kPaletteBytes));
  if (!slot.palette) fatalError("Erreur dans vrk_loadPcxTexture :\n   Palette malloc failure\n");
  uint8_t* surface = nullptr;
  int width = 0;
  int height = 0;
  gReaders.loadPcxTexture(path, &surface, &slot.palette, &width, &height);
  const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  storeTexels(depth, slot, surface, surface ? count : 0, slot.palette);
  std::free(surface);
  if (depth == TextureDepth::Bits8) buildSlotFogTable(slot, path);
  releasePalette(slot);
}

// The packed reader allocates both the palette and the pixels, and a returned pixel buffer always
// holds kTexels indices.
void vrk_loadPackedTexture(TextureDepth depth, Texture& slot, const char* path) {
  slot.width = kTextureSize;
  slot.height = kTextureSize;
  if (!gReaders.loadVpkTexture8) fatalErrorf("No packed picture reader for the texture %s\n", path);
  uint8_t* pixels = nullptr;
  gReaders.loadVpkTexture8(path, &slot.palette, &pixels);
  storeTexels(depth, slot, pixels, pixels ? kTexels : 0, slot.palette);
  std::free(pixels);
  if (depth == TextureDepth::Bits8) buildSlotFogTable(slot, path);
  releasePalette(slot);
}

}  // namespace vrk
