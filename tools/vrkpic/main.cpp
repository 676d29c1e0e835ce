// vrkpic: the picture converter for people who make data for the engine. Decodes packed
// pictures (".vpk") and PCX files to PNG, and encodes PNG pictures as packed pictures.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libimagequant.h>

#include "core/bytes.h"
#include "core/dosfile.h"
#include "core/errors.h"
#include "image/pcx.h"
#include "image/png_io.h"
#include "image/vpk.h"
#include "image/vpk_writer.h"
#include "platform/versions.h"

namespace {

// The three exit codes listed in kHelp; every path through main ends in one of them.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // unreadable or malformed input, unwritable output
constexpr int kExitUsage = 2;    // wrong command line
// 1 GiB cap on the pixel bytes a --size or header may ask for, checked in parseSize.
constexpr long kMaxPictureBytes = 1L << 30;

constexpr const char* kUsage =
    "usage:\n"
    "  vrkpic decode IN.vpk OUT.png [--size WxH] [--8bit]\n"
    "  vrkpic decode IN.pcx OUT.png\n"
    "  vrkpic encode IN.png OUT.vpk [--8bit] [--plain]\n"
    "  vrkpic --help | --version\n";

constexpr const char* kHelp =
    "vrkpic - converts pictures for the VRK engine\n"
    "\n"
    "decode IN.vpk OUT.png [--size WxH] [--8bit]\n"
    "    A packed picture of W x H pixels to PNG. The engine gives the size when it loads a\n"
    "    picture; files written by vrkpic also keep it in their header, so --size may be left\n"
    "    out for them (and --8bit too). 15-bit pictures by default; --8bit reads the palette\n"
    "    variant and writes a palette PNG. A file holding fewer pixels than the size asks\n"
    "    for decodes with the rest black (a warning says so).\n"
    "decode IN.pcx OUT.png\n"
    "    A 256-colour PCX picture to a palette PNG, decoded as the engine decodes it.\n"
    "encode IN.png OUT.vpk [--8bit] [--plain]\n"
    "    A PNG picture to a packed picture: 15-bit RGB555 by default (each channel keeps its\n"
    "    top five bits); --8bit writes the palette variant, with the PNG's own palette when\n"
    "    it has one and otherwise a palette of 256 colours chosen by libimagequant.\n"
    "    --plain writes the content uncompressed (the engine reads both).\n"
    "\n"
    "--version prints the version of vrkpic and of its libraries. A file whose name begins\n"
    "with '-' is named ./-NAME.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read, decoded or written,\n"
    "2 on a wrong command line.\n";

struct Options {
  std::vector<std::string> positional;
  bool eightBit = false;
  bool plain = false;
  bool help = false;
  bool version = false;
  std::string size;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "vrkpic: %s\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "vrkpic: %s\n", message.c_str());
  return kExitFailure;
}

// Accepts "WxH" or "WXH" with nothing after the height: "640x480" gives 640 and 480, while
// "640x480 " or "0x10" are refused. The byte check counts two bytes per pixel, so 640x480 asks for
// 614400 bytes.
bool parseSize(const std::string& text, int& width, int& height) {
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  const long h = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 65536 || h > 65536) return false;
  if (w * h * 2 > kMaxPictureBytes) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Only the text side is lowered, so the suffix must be given in lower case; "PIC.PCX" then matches
// ".pcx".
bool endsWithNoCase(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
  }
  return true;
}

// The engine's readers report failures as fatal errors; here they become messages.
std::string fatalText(const vrk::FatalError& e) {
  // Trailing newlines are dropped because failure() adds its own.
  std::string text = e.message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Both buffers are released with std::free after the write, whether or not it succeeded.
int decodePcx(const std::string& in, const std::string& out) {
  uint8_t* surface = nullptr;
  uint8_t* palette = nullptr;
  vrk::PcxSize size{};
  try {
    size = vrk::vrk_loadPCX(in, &surface, &palette);
  } catch (const vrk::FatalError& e) {
    return failure(fatalText(e));
  }
  std::string error;
  const bool ok = vrk::writePngIndexed(out, size.width, size.height, surface, palette, error);
  std::free(surface);
  std::free(palette);
  return ok ? kExitOk : failure(error);
}

// The size and variant a vrkpic-written header records ("VRKPACK", variant byte 15 or 8,
// width and height as little-endian words). False when the file has no such header.
bool readHeaderHint(const std::string& path, int& width, int& height, bool& eightBit) {
  // The header is read through a gz stream, which zlib also reads from a plain file, so compressed
  // and --plain output are both probed the same way.
  gzFile file = vrk::openDosGzFile(path);
  if (!file) return false;
  uint8_t header[vrk::kVpkHeaderSize];
  const int got = gzread(file, header, sizeof header);
  gzclose(file);
  // Bytes 0..6 must be the magic and byte 7 the variant; width and height follow at offsets 8 and
  // 12.
  if (got != static_cast<int>(sizeof header) || std::memcmp(header, "VRKPACK", 7) != 0) return false;
  if (header[7] != 8 && header[7] != 15) return false;
  // The recorded size goes back through parseSize, so a header is held to the same limits as a
  // --size argument.
  const std::string size = std::to_string(vrk::readLe32(header + 8)) + "x" + std::to_string(vrk::readLe32(header + 12));
  eightBit = header[7] == 8;
  return parseSize(size, width, height);
}

// Options are taken by value so that a variant learnt from the header changes only this call.
int decodeVpk(const std::string& in, const std::string& out, Options options) {
  int width = 0, height = 0;
  if (options.size.empty()) {
    // Opening the file first makes a missing input a read failure (exit 1) instead of a request
    // for --size.
    std::FILE* probe = vrk::openDosFile(in, "rb");
    if (!probe) return failure("cannot open " + in);
    std::fclose(probe);
    bool eightBit = false;
    if (!readHeaderHint(in, width, height, eightBit)) {
      return usageError("decoding " + in + " needs --size WxH (the file records no size)");
    }
    // Either the header or --8bit can select the palette variant; an explicit --size skips the
    // header entirely.
    options.eightBit = options.eightBit || eightBit;
  } else if (!parseSize(options.size, width, height)) {
    return usageError("bad --size '" + options.size + "'");
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // One byte per pixel in the palette variant, two otherwise: 320x200 asks for 64000 or 128000
  // bytes.
  const size_t wanted = options.eightBit ? pixels : pixels * 2;
  size_t got = 0;
  std::string error;
  bool ok = false;
  try {
    if (options.eightBit) {
      uint8_t* palette = nullptr;
      uint8_t* picture = nullptr;
      vrk::vrk_loadPackedRaw_8bpp(&palette, &picture, in, wanted, &got);
      ok = vrk::writePngIndexed(out, width, height, picture, palette, error);
      std::free(palette);
      std::free(picture);
    } else {
      uint16_t* picture = nullptr;
      vrk::vrk_loadPackedRaw_15bpp(&picture, in, wanted, &got);
      const std::vector<uint8_t> rgb = vrk::rgb555ToRgb(picture, pixels);
      std::free(picture);
      ok = vrk::writePngRgb(out, width, height, rgb.data(), error);
    }
  } catch (const vrk::FatalError& e) {
    return failure(in + ": " + fatalText(e));
  }
  if (!ok) return failure(error);
  // The warning comes only after the PNG is written; a short file still exits 0.
  if (got < wanted) {
    std::fprintf(stderr, "vrkpic: warning: %s holds %zu of the %zu pixel bytes asked for; the rest is black\n",
                 in.c_str(), got, wanted);
  }
  return kExitOk;
}

// Reduces an RGB picture to 256 colours. False with a reason on failure.
bool quantize(const vrk::PngPicture& picture, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette,
              std::string& error) {
  // libimagequant takes RGBA, so each RGB pixel is copied with a fully opaque alpha byte added.
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&rgba[i * 4], &picture.rgb[i * 3], 3);
    rgba[i * 4 + 3] = 255;
  }
  liq_attr* attr = liq_attr_create();
  // A gamma of 0 leaves libimagequant at its default.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), picture.width, picture.height, 0);
  liq_result* result = nullptr;
  bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
  if (ok) {
    indices.resize(count);
    ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
  }
  if (ok) {
    const liq_palette* colours = liq_get_palette(result);
    palette.assign(vrk::kVpkPaletteSize, 0);
    // Palette slots past the colours libimagequant returned stay zero.
    for (unsigned i = 0; i < colours->count && i < 256; ++i) {
      palette[i * 3] = colours->entries[i].r;
      palette[i * 3 + 1] = colours->entries[i].g;
      palette[i * 3 + 2] = colours->entries[i].b;
    }
  } else {
    error = "colour reduction failed";
  }
  // Objects are destroyed in reverse order of creation; the ones never created are skipped.
  if (result) liq_result_destroy(result);
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
  return ok;
}

int encode(const std::string& in, const std::string& out, const Options& options) {
  vrk::PngPicture picture;
  std::string error;
  if (!vrk::readPng(in, picture, error)) return failure(error);
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  std::vector<uint8_t> content;
  if (options.eightBit) {
    std::vector<uint8_t> indices = picture.indices;
    std::vector<uint8_t> palette = picture.palette;
    // A PNG that already has a palette keeps its own indices and palette, and only RGB pictures
    // are quantised.
    if (!picture.indexed && !quantize(picture, indices, palette, error)) return failure(in + ": " + error);
    content = vrk::packVpk8(indices.data(), count, palette.data(), picture.width, picture.height);
  } else {
    const std::vector<uint16_t> pixels = vrk::rgbToRgb555(picture.rgb.data(), count);
    content = vrk::packVpk15(pixels.data(), count, picture.width, picture.height);
  }
  // Gzip unless --plain is given.
  const auto compression = options.plain ? vrk::VpkCompression::None : vrk::VpkCompression::Gzip;
  if (!vrk::writeVpkFile(out, content, compression)) return failure("cannot write " + out);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // All arguments are parsed before any is acted on, so --help anywhere wins, but an unknown
  // option or a --size without a value stops at once. A lone "-" counts as a positional name.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--8bit") {
      options.eightBit = true;
    } else if (arg == "--plain") {
      options.plain = true;
    } else if (arg == "--size") {
      if (i + 1 >= argc) return usageError("--size needs a value WxH");
      options.size = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option '" + arg + "'");
    } else {
      options.positional.push_back(arg);
    }
  }
  // Help is checked before version, so with both only the help is printed.
  if (options.help) {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (options.version) {
    std::fputs(vrk::versionText("vrkpic").c_str(), stdout);
    return kExitOk;
  }
  if (options.positional.size() != 3) return usageError("expected a command, an input and an output");
  const std::string& command = options.positional[0];
  const std::string& in = options.positional[1];
  const std::string& out = options.positional[2];
  if (command == "decode") {
    // Only a .pcx ending (any case) selects the PCX reader; every other input is decoded as a
    // packed picture.
    if (endsWithNoCase(in, ".pcx")) {
      if (!options.size.empty() || options.eightBit) return usageError("--size and --8bit apply to .vpk input only");
      return decodePcx(in, out);
    }
    return decodeVpk(in, out, options);
  }
  if (command == "encode") {
    if (!options.size.empty()) return usageError("--size applies to decode only");
    return encode(in, out, options);
  }
  return usageError("unknown command '" + command + "'");
}
