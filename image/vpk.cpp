// Packed picture readers.
#include "image/vpk.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <zlib.h>

#include "core/dosfile.h"
#include "core/errors.h"
#include "image/vpk_writer.h"

namespace vrk {
namespace {

constexpr size_t kVpk8PixelOffset = kVpkHeaderSize + kVpkPaletteSize;  // 800
constexpr unsigned kReadChunk = 1u << 15;  // decompressed in steps, telling the clock of each

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using MallocBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// malloc that never returns null for a zero size (null then always means failure); a size
// whose padding overflows fails like an allocation.
MallocBuffer allocate(size_t size, size_t padding = 0) {
  if (size > SIZE_MAX - padding) return nullptr;
  const size_t total = size + padding;
  return MallocBuffer(static_cast<uint8_t*>(std::malloc(total ? total : 1)));
}

bool startsMember(const std::string& data, size_t at) {
  return data.size() - at >= 2 && static_cast<uint8_t>(data[at]) == 0x1F && static_cast<uint8_t>(data[at + 1]) == 0x8B;
}

struct InflateStream {
  z_stream z{};
  bool ready = inflateInit2(&z, 16 + MAX_WBITS) == Z_OK;
  ~InflateStream() {
    if (ready) inflateEnd(&z);
  }
};

// Decompresses the gzip members of data one after another, as the gzip file reader does,
// into destination (at most count bytes); data that does not begin as a gzip member is
// taken as it is. Every byte the decompressor delivers is kept, also from a member whose
// data or checksum turns out damaged. Returns how many bytes were delivered; damaged is
// set when a member is damaged or the data ends inside one, outOfMemory when zlib could not
// get the memory it needs.
size_t inflateMembers(const std::string& data, uint8_t* destination, size_t count, bool& damaged,
                      bool& outOfMemory) {
  if (!startsMember(data, 0)) {
    const size_t copied = data.size() < count ? data.size() : count;
    std::memcpy(destination, data.data(), copied);
    return copied;
  }
  InflateStream stream;
  if (!stream.ready) {
    outOfMemory = true;
    return 0;
  }
  size_t done = 0;
  size_t in = 0;
  while (done < count && startsMember(data, in)) {
    inflateReset(&stream.z);
    stream.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + in));  // read only
    const size_t left = data.size() - in;
    const uInt given = static_cast<uInt>(left < UINT32_MAX ? left : UINT32_MAX);
    stream.z.avail_in = given;
    int status = Z_OK;
    while (status == Z_OK && done < count) {
      const unsigned chunk = static_cast<unsigned>(count - done < kReadChunk ? count - done : kReadChunk);
      stream.z.next_out = destination + done;
      stream.z.avail_out = chunk;
      status = inflate(&stream.z, Z_NO_FLUSH);
      done += chunk - stream.z.avail_out;
      noteFileActivity(FileActivity::Read);
    }
    in += given - stream.z.avail_in;
    if (status == Z_STREAM_END) continue;
    if (status == Z_MEM_ERROR) outOfMemory = true;
    if (status != Z_OK) damaged = true;
    break;
  }
  return done;
}

// Reads up to count decompressed bytes of fileName into destination and zeroes whatever
// the file does not supply: a short stream, or a damaged one, which keeps every byte
// decompressed before the damage. Either is reported once on the error stream and the
// picture goes on. Returns how many bytes came from the file.
size_t readPackedZeroFilled(const std::string& data, uint8_t* destination, size_t count, std::string_view fileName) {
  bool damaged = false;
  bool outOfMemory = false;
  const size_t done = inflateMembers(data, destination, count, damaged, outOfMemory);
  if (outOfMemory) {
    fatalErrorf("malloc failure - zlib stream of %.*s\n", static_cast<int>(fileName.size()), fileName.data());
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
  std::string data;
  if (!readDosFile(fileName, data)) fatalError("gzopen error\n");

  const size_t got = readPackedZeroFilled(data, temp.get(), size + kVpkHeaderSize, fileName);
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
  std::string data;
  if (!readDosFile(fileName, data)) {
    fatalErrorf("gzopen file : %.*s : error in vrk_loadPackedRaw_8bpp\n", static_cast<int>(fileName.size()),
                fileName.data());
  }

  const size_t got = readPackedZeroFilled(data, temp.get(), size + kVpk8PixelOffset, fileName);
  std::memcpy(paletteBuffer.get(), temp.get() + kVpkHeaderSize, kVpkPaletteSize);
  std::memcpy(pictureBuffer.get(), temp.get() + kVpk8PixelOffset, size);
  *palette = paletteBuffer.release();
  *picture = pictureBuffer.release();
  if (pixelBytesRead) *pixelBytesRead = got > kVpk8PixelOffset ? got - kVpk8PixelOffset : 0;
}

}  // namespace vrk
