// Packed picture readers.
#include "image/vpk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "core/dosfile.h"
#include "core/errors.h"
#include "image/vpk_writer.h"

namespace vrk {
namespace {

constexpr size_t kVpk8PixelOffset = kVpkHeaderSize + kVpkPaletteSize;  // 800
constexpr unsigned kReadChunk = 1u << 15;  // read in steps, so a damaged stream keeps what came before the damage

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

struct GzCloser {
  void operator()(gzFile_s* f) const { gzclose(f); }
};
using GzHandle = std::unique_ptr<gzFile_s, GzCloser>;

// malloc that never returns null for a zero size (null then always means failure); a size
// whose padding overflows fails like an allocation.
MallocBuffer allocate(size_t size, size_t padding = 0) {
  if (size > SIZE_MAX - padding) return nullptr;
  const size_t total = size + padding;
  return MallocBuffer(static_cast<uint8_t*>(std::malloc(total ? total : 1)));
}

// Reads up to count decompressed bytes and zeroes whatever the file does not supply: a
// short stream, or a damaged one, which is read up to the damage. Either is reported once
// on the error stream and the picture goes on. Returns how many bytes came from the file.
size_t readGzZeroFilled(gzFile file, uint8_t* destination, size_t count, std::string_view fileName) {
  size_t done = 0;
  bool damaged = false;
  while (done < count) {
    const unsigned chunk = static_cast<unsigned>(count - done < kReadChunk ? count - done : kReadChunk);
    const int got = gzread(file, destination + done, chunk);
    if (got < 0) {
      checkGzMemory(file, fileName);
      damaged = true;
    }
    if (got <= 0) break;
    done += static_cast<size_t>(got);
    noteFileActivity(FileActivity::Read);
  }
  std::memset(destination + done, 0, count - done);
  if (damaged || done < count) reportDamagedFile(fileName);
  return done;
}

}  // namespace

void vrk_loadPackedRaw_15bpp(uint16_t** picture, std::string_view fileName, size_t size, size_t* pixelBytesRead) {
  MallocBuffer pictureBuffer = allocate(size);
  if (!pictureBuffer) fatalError("malloc failure - pictureBuffer in vrk_loadPackedRaw_15bpp\n");
  MallocBuffer temp = allocate(size, kVpkHeaderSize);
  if (!temp) fatalError("malloc failure - temp in vrk_loadPackedRaw_15bpp\n");
  GzHandle file(openDosGzFile(fileName));
  if (!file) fatalError("gzopen error\n");

  const size_t got = readGzZeroFilled(file.get(), temp.get(), size + kVpkHeaderSize, fileName);
  std::memcpy(pictureBuffer.get(), temp.get() + kVpkHeaderSize, size);
  *picture = reinterpret_cast<uint16_t*>(pictureBuffer.release());
  if (pixelBytesRead) *pixelBytesRead = got > kVpkHeaderSize ? got - kVpkHeaderSize : 0;
}

void vrk_loadPackedRaw_8bpp(uint8_t** palette, uint8_t** picture, std::string_view fileName, size_t size,
                            size_t* pixelBytesRead) {
  std::FILE* probe = openDosFile(fileName, "rb");
  if (!probe) {
    fatalErrorf("Can't open file : %.*s in vrk_loadPackedRaw_8bpp\n", static_cast<int>(fileName.size()),
                fileName.data());
  }
  std::fclose(probe);

  MallocBuffer paletteBuffer = allocate(kVpkPaletteSize);
  if (!paletteBuffer) fatalError("malloc failure - paletteBuffer in vrk_loadPackedRaw_8bpp\n");
  MallocBuffer pictureBuffer = allocate(size);
  if (!pictureBuffer) fatalError("malloc failure - pictureBuffer in vrk_loadPackedRaw_8bpp\n");
  MallocBuffer temp = allocate(size, kVpk8PixelOffset);
  if (!temp) fatalError("malloc failure - temp in vrk_loadPackedRaw_8bpp\n");
  GzHandle file(openDosGzFile(fileName));
  if (!file) {
    fatalErrorf("gzopen file : %.*s : error in vrk_loadPackedRaw_8bpp\n", static_cast<int>(fileName.size()),
                fileName.data());
  }

  const size_t got = readGzZeroFilled(file.get(), temp.get(), size + kVpk8PixelOffset, fileName);
  std::memcpy(paletteBuffer.get(), temp.get() + kVpkHeaderSize, kVpkPaletteSize);
  std::memcpy(pictureBuffer.get(), temp.get() + kVpk8PixelOffset, size);
  *palette = paletteBuffer.release();
  *picture = pictureBuffer.release();
  if (pixelBytesRead) *pixelBytesRead = got > kVpk8PixelOffset ? got - kVpk8PixelOffset : 0;
}

}  // namespace vrk
