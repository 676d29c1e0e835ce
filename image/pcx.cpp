// PCX reader.
#include "image/pcx.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef VRK_NO_IMAGEQUANT
#include <libimagequant.h>
#endif

#include "core/bytes.h"
#include "core/dosfile.h"
#include "core/errors.h"

namespace vrk {
namespace {

constexpr size_t kHeaderSize = 128;        // encoded pixels start here
constexpr size_t kPaletteSize = 768;       // last bytes of the file
constexpr uint8_t kRunMarker = 0xC0;       // both top bits set: a run count follows
constexpr uint8_t kRunLengthMask = 0x3F;
constexpr int kTrueColourPlanes = 3;       // red, green and blue planes of 8 bits each
constexpr int kPaletteColours = 256;
// Larger pictures are refused as an allocation failure: far beyond anything the show
// reads (its pictures are 256 x 256), and a damaged box would otherwise ask for gigabytes.
constexpr size_t kMaxPixels = size_t{1} << 22;

struct PcxHeader {
  int bitsPerPixel;
  int planes;
  int width;
  int height;
  int bytesPerLine;  // encoded bytes of one plane of a row (used for true colour only)
};

// Header fields; bytes the file does not have read as zero.
PcxHeader readHeader(const std::string& bytes) {
  uint8_t field[kHeaderSize] = {};
  std::memcpy(field, bytes.data(), bytes.size() < kHeaderSize ? bytes.size() : kHeaderSize);
  PcxHeader header;
  header.bitsPerPixel = field[3];
  header.planes = field[65];
  header.width = readLe16(field + 8) - readLe16(field + 4) + 1;
  header.height = readLe16(field + 10) - readLe16(field + 6) + 1;
  header.bytesPerLine = readLe16(field + 66);
  return header;
}

// The run-length stream from the end of the header to the end of the file. A picture
// that needs more bytes than the file has, or that reads into the palette, is damaged.
class RunStream {
 public:
  RunStream(const std::string& bytes)
      : data_(reinterpret_cast<const uint8_t*>(bytes.data())),
        size_(bytes.size()),
        pos_(kHeaderSize),
        paletteStart_(bytes.size() >= kPaletteSize ? bytes.size() - kPaletteSize : 0) {}

  // Decodes one line of count bytes. A run longer than the rest of the line ends it (its
  // surplus would start the next line, which decodes count bytes of its own). Returns
  // false when the file ended first; the rest of the line is then zero.
  bool decodeLine(uint8_t* line, int count) {
    int x = 0;
    while (x < count) {
      if (pos_ >= size_ || (data_[pos_] >= kRunMarker && pos_ + 1 >= size_)) {
        std::memset(line + x, 0, static_cast<size_t>(count - x));
        pos_ = size_;
        return false;
      }
      uint8_t value = data_[pos_++];
      int run = 1;
      if (value >= kRunMarker) {
        run = value & kRunLengthMask;
        value = data_[pos_++];
      }
      const int kept = run < count - x ? run : count - x;
      std::memset(line + x, value, static_cast<size_t>(kept));
      x += run;
    }
    return true;
  }

  bool readIntoPalette() const { return pos_ > paletteStart_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  size_t paletteStart_;
};

[[noreturn]] void failSurfaceAllocation(std::string_view fileName) {
  fatalErrorf("Impossible d'allocationner surfaceBuffer pour %.*s\n", static_cast<int>(fileName.size()),
              fileName.data());
}

// One plane of palette indices: height rows of width pixels. Returns false when the file
// ended before the picture did (the rows not decoded are zero).
bool decodeIndexed(RunStream& stream, uint8_t* surface, const PcxHeader& header) {
  const size_t width = static_cast<size_t>(header.width);
  for (int y = 0; y < header.height; ++y) {
    uint8_t* row = surface + static_cast<size_t>(y) * width;
    if (!stream.decodeLine(row, header.width)) {
      const size_t done = static_cast<size_t>(y + 1) * width;
      std::memset(surface + done, 0, width * static_cast<size_t>(header.height) - done);
      return false;
    }
  }
  return true;
}

// Three planes a row (red, green, blue, each bytesPerLine bytes) into RGBA pixels.
// Returns false when the file ended before the picture did (the rest is black).
bool decodeTrueColour(RunStream& stream, std::vector<uint8_t>& rgba, const PcxHeader& header) {
  const int planeBytes = header.bytesPerLine >= header.width ? header.bytesPerLine : header.width;
  std::vector<uint8_t> line(static_cast<size_t>(planeBytes) * kTrueColourPlanes, 0);
  rgba.assign(static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * 4, 0);
  bool complete = true;
  for (int y = 0; y < header.height && complete; ++y) {
    complete = stream.decodeLine(line.data(), static_cast<int>(line.size()));
    uint8_t* out = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(header.width) * 4;
    for (int x = 0; x < header.width; ++x) {
      for (int c = 0; c < kTrueColourPlanes; ++c) out[4 * x + c] = line[static_cast<size_t>(c * planeBytes + x)];
      out[4 * x + 3] = 255;
    }
  }
  return complete;
}

#ifndef VRK_NO_IMAGEQUANT
struct LiqDeleter {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// Reduces an RGBA picture to at most 256 colours: indices into surface, the colours into
// palette (entries the picture does not need are black).
void reduceColours(std::vector<uint8_t>& rgba, const PcxHeader& header, uint8_t* surface, uint8_t* palette,
                   std::string_view fileName) {
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr) failSurfaceAllocation(fileName);
  liq_set_max_colors(attr.get(), kPaletteColours);
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), header.width, header.height, 0));
  if (!image) failSurfaceAllocation(fileName);
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) failSurfaceAllocation(fileName);
  std::unique_ptr<liq_result, LiqDeleter> result(raw);
  const size_t pixelCount = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
  if (liq_write_remapped_image(result.get(), image.get(), surface, pixelCount) != LIQ_OK) {
    failSurfaceAllocation(fileName);
  }
  const liq_palette* colours = liq_get_palette(result.get());
  std::memset(palette, 0, kPaletteSize);
  for (unsigned i = 0; i < colours->count && i < static_cast<unsigned>(kPaletteColours); ++i) {
    palette[3 * i] = colours->entries[i].r;
    palette[3 * i + 1] = colours->entries[i].g;
    palette[3 * i + 2] = colours->entries[i].b;
  }
}
#else
// Builds without libimagequant (the browser's) reduce to a fixed palette of 3-3-2 bits.
void reduceColours(std::vector<uint8_t>& rgba, const PcxHeader& header, uint8_t* surface, uint8_t* palette,
                   std::string_view /*fileName*/) {
  for (int i = 0; i < kPaletteColours; ++i) {
    palette[3 * i] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
    palette[3 * i + 1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    palette[3 * i + 2] = static_cast<uint8_t>((i & 3) * 255 / 3);
  }
  const size_t pixelCount = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
  for (size_t p = 0; p < pixelCount; ++p) {
    const uint8_t* c = &rgba[4 * p];
    surface[p] = static_cast<uint8_t>((c[0] & 0xE0) | ((c[1] & 0xE0) >> 3) | (c[2] >> 6));
  }
}
#endif

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

PcxSize vrk_loadPCX(std::string_view fileName, uint8_t** surface, uint8_t** palette, size_t surfaceCapacity) {
  std::string bytes;
  if (!readDosFile(fileName, bytes)) {
    fatalErrorf("Impossible d'ouvrir le ficher %.*s\n", static_cast<int>(fileName.size()), fileName.data());
  }
  const PcxHeader header = readHeader(bytes);
  if (header.bitsPerPixel != 8) fatalError("Erreur in vrk_loadPCX- Cette image n'est pas en 256 couleurs\n");
  // A box of no rows or no columns is the empty picture; an inverted one asks for a size
  // no allocation gives.
  if (header.width < 0 || header.height < 0) failSurfaceAllocation(fileName);
  const size_t pixelCount = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
  if (*surface && surfaceCapacity != 0 && pixelCount > surfaceCapacity) {
    fatalErrorf("Erreur in vrk_loadPCX- L'image %.*s est trop grande (%dx%d)\n", static_cast<int>(fileName.size()),
                fileName.data(), header.width, header.height);
  }
  if (pixelCount > kMaxPixels) failSurfaceAllocation(fileName);

  std::unique_ptr<uint8_t, FreeDeleter> ownSurface;
  uint8_t* target = *surface;
  if (!target) {
    ownSurface.reset(static_cast<uint8_t*>(std::malloc(pixelCount ? pixelCount : 1)));
    if (!ownSurface) failSurfaceAllocation(fileName);
    target = ownSurface.get();
  }
  std::unique_ptr<uint8_t, FreeDeleter> ownPalette;
  uint8_t* paletteTarget = *palette;
  if (!paletteTarget) {
    ownPalette.reset(static_cast<uint8_t*>(std::malloc(kPaletteSize)));
    if (!ownPalette) {
      fatalErrorf("Impossible d'allocationner la palette pour %.*s\n", static_cast<int>(fileName.size()),
                  fileName.data());
    }
    paletteTarget = ownPalette.get();
  }

  // The palette is the last 768 bytes; a file shorter than that has none (black). A
  // true-colour picture has none either: its colours are chosen below.
  if (bytes.size() >= kPaletteSize) {
    std::memcpy(paletteTarget, bytes.data() + bytes.size() - kPaletteSize, kPaletteSize);
  } else {
    std::memset(paletteTarget, 0, kPaletteSize);
  }

  // A damaged file decodes as far as it goes; the rest of the picture is zero.
  RunStream stream(bytes);
  bool damaged = false;
  if (header.planes == kTrueColourPlanes) {
    std::vector<uint8_t> rgba;
    damaged = !decodeTrueColour(stream, rgba, header) || bytes.size() < kHeaderSize;
    if (pixelCount > 0) reduceColours(rgba, header, target, paletteTarget, fileName);
  } else {
    damaged = !decodeIndexed(stream, target, header) || stream.readIntoPalette() ||
              bytes.size() < kHeaderSize + kPaletteSize;
  }
  if (damaged) reportDamagedFile(fileName);

  ownSurface.release();
  ownPalette.release();
  *surface = target;
  *palette = paletteTarget;
  return {header.width, header.height};
}

}  // namespace vrk
