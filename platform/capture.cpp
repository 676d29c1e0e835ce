// Frame capture into PNG files: one per presented frame, written fast (a capture writes
// thousands), named by its tick.
#include <cstdio>
#include <vector>

#include "core/bytes.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace vrk {
namespace {

// 5- or 6-bit channel to 8 bits, filling the low bits with the high ones.
uint8_t expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The frame's little-endian RGB555 or RGB565 words as 8-bit RGB.
std::vector<uint8_t> frameToRgb(const uint8_t* pixels, int width, int height, int bpp) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const unsigned p = readLe16(pixels + i * 2);
    uint8_t* out = &rgb[i * 3];
    if (bpp == 16) {
      out[0] = expand5((p >> 11) & 31);
      out[1] = expand6((p >> 5) & 63);
      out[2] = expand5(p & 31);
    } else {
      out[0] = expand5((p >> 10) & 31);
      out[1] = expand5((p >> 5) & 31);
      out[2] = expand5(p & 31);
    }
  }
  return rgb;
}

class PngFrames : public CaptureSink {
 public:
  explicit PngFrames(std::string dir) : dir_(std::move(dir)) {}

  bool addFrame(int64_t tick, const uint8_t* pixels, int width, int height, int bpp) override {
    if (!error_.empty()) return false;
    char name[32];
    std::snprintf(name, sizeof name, "/%08lld.png", static_cast<long long>(tick));
    const std::vector<uint8_t> rgb = frameToRgb(pixels, width, height, bpp);
    std::string reason;
    if (writePngRgb(dir_ + name, width, height, rgb.data(), reason, PngCompression::Fast)) return true;
    error_ = "cannot write " + reason;
    return false;
  }

  bool addAudio(const int16_t* /*stereo*/, int /*frames*/) override { return error_.empty(); }
  bool finish() override { return error_.empty(); }
  std::string error() const override { return error_; }

 private:
  std::string dir_;    // the folder the frames go into
  std::string error_;  // the first failure, empty while all is well
};

}  // namespace

bool writeFramePng(const std::string& path, const uint8_t* pixels, int width, int height, int bpp,
                   std::string& error) {
  const std::vector<uint8_t> rgb = frameToRgb(pixels, width, height, bpp);
  return writePngRgb(path, width, height, rgb.data(), error, PngCompression::Fast);
}

std::unique_ptr<CaptureSink> openPngFrames(const std::string& dir) { return std::make_unique<PngFrames>(dir); }

}  // namespace vrk
