// PCX reader.
#include "image/pcx.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/dosfile.h"
#include "core/errors.h"

namespace vrk {
namespace {

constexpr size_t kHeaderSize = 128;        // encoded pixels start here
constexpr size_t kPaletteSize = 768;       // last bytes of the file
constexpr uint8_t kRunMarker = 0xC0;       // both top bits set: a run count follows
constexpr uint8_t kRunLengthMask = 0x3F;
constexpr size_t kMaxRunLength = 63;       // pixels one encoded byte can stand for

[[noreturn]] void failTruncated(std::string_view fileName) {
  fatalErrorf("Erreur in vrk_loadPCX- Le fichier %.*s est incomplet\n", static_cast<int>(fileName.size()),
              fileName.data());
}

// Decodes height rows of width pixels from the encoded bytes [begin, end). A run that
// passes the end of a row is written only up to the row's end (the next row starts
// afresh at its own first pixel, so what spilled over would be overwritten anyway; on
// the last row it would fall outside the surface).
void decodeRows(const uint8_t* data, size_t dataSize, uint8_t* surface, int width, int height,
                std::string_view fileName) {
  size_t in = 0;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = surface + static_cast<size_t>(y) * static_cast<size_t>(width);
    int x = 0;
    while (x < width) {
      if (in >= dataSize) failTruncated(fileName);
      uint8_t value = data[in++];
      int run = 1;
      if (value >= kRunMarker) {
        run = value & kRunLengthMask;
        if (in >= dataSize) failTruncated(fileName);
        value = data[in++];
      }
      const int kept = run < width - x ? run : width - x;
      std::memset(row + x, value, static_cast<size_t>(kept));
      x += run;
    }
  }
}

}  // namespace

PcxSize vrk_loadPCX(std::string_view fileName, uint8_t** surface, uint8_t** palette, size_t surfaceCapacity) {
  std::string bytes;
  if (!readDosFile(fileName, bytes)) {
    fatalErrorf("Impossible d'ouvrir le ficher %.*s\n", static_cast<int>(fileName.size()), fileName.data());
  }
  // A 256-colour file holds at least the header and the palette.
  if (bytes.size() < kHeaderSize + kPaletteSize) failTruncated(fileName);

  const uint8_t bitsPerPixel = static_cast<uint8_t>(bytes[3]);
  const uint8_t planes = static_cast<uint8_t>(bytes[65]);
  // A true-colour picture (three planes of 8 bits) is not a 256-colour one either.
  if (bitsPerPixel != 8 || planes > 1) fatalError("Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n");

  const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
  const int xMin = readLe16(header + 4);
  const int yMin = readLe16(header + 6);
  const int xMax = readLe16(header + 8);
  const int yMax = readLe16(header + 10);
  const int width = xMax - xMin + 1;
  const int height = yMax - yMin + 1;
  if (width <= 0 || height <= 0) {
    fatalErrorf("Erreur in vrk_loadPCX- Dimensions invalides dans %.*s\n", static_cast<int>(fileName.size()),
                fileName.data());
  }

  // The encoded rows lie between the header and the palette; a picture larger than those
  // bytes could describe even as full runs cannot be complete.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + kHeaderSize;
  const size_t dataSize = bytes.size() - kHeaderSize - kPaletteSize;
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (pixelCount > dataSize / 2 * kMaxRunLength + dataSize % 2) failTruncated(fileName);

  if (*surface && surfaceCapacity != 0 && pixelCount > surfaceCapacity) {
    fatalErrorf("Erreur in vrk_loadPCX- L'image %.*s est trop grande (%dx%d)\n", static_cast<int>(fileName.size()),
                fileName.data(), width, height);
  }
  const bool newSurface = *surface == nullptr;
  uint8_t* target = *surface;
  if (newSurface) {
    target = static_cast<uint8_t*>(std::malloc(pixelCount));
    if (!target) {
      fatalErrorf("Impossible d'allocationner surfaceBuffer pour %.*s\n", static_cast<int>(fileName.size()),
                  fileName.data());
    }
  }
  try {
    decodeRows(data, dataSize, target, width, height, fileName);
  } catch (...) {
    if (newSurface) std::free(target);
    throw;
  }

  uint8_t* paletteTarget = *palette;
  if (!paletteTarget) {
    paletteTarget = static_cast<uint8_t*>(std::malloc(kPaletteSize));
    if (!paletteTarget) {
      if (newSurface) std::free(target);
      fatalErrorf("Impossible d'allocationner la palette pour %.*s\n", static_cast<int>(fileName.size()),
                  fileName.data());
    }
  }
  std::memcpy(paletteTarget, bytes.data() + bytes.size() - kPaletteSize, kPaletteSize);
  *surface = target;
  *palette = paletteTarget;
  return {width, height};
}

}  // namespace vrk
