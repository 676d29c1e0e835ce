// The engine wires the image readers (packed pictures, PCX, fog tables) into its texture loaders.
#include "engine/texture_readers.h"

#include "image/fog_table.h"
#include "image/pcx.h"
#include "image/vpk.h"

namespace vrk {
namespace {

constexpr size_t kTexturePixels = 256 * 256;

void loadVpkTexture8(const char* path, uint8_t** palette, uint8_t** pixels) {
  vrk_loadPackedRaw_8bpp(palette, pixels, path, kTexturePixels);
}

void loadPcxTexture(const char* path, uint8_t** pixels, uint8_t** palette, int* width, int* height) {
  const PcxSize size = vrk_loadPCX(path, pixels, palette);
  *width = size.width;
  *height = size.height;
}

}  // namespace

TexturePictureReaders imageTextureReaders() { return {loadVpkTexture8, loadPcxTexture, buildFogTable}; }

}  // namespace vrk
