// The capture formats table and its look-ups.
#include "platform/video_formats.h"

#include <cctype>

namespace vrk {
namespace {

// Matroska holds the lossless captures. HuffYUV in RGB with tables adapted from picture to
// picture (each picture still carries its own) is the default: the fastest of the lossless
// encoders measured, ten times faster than FFV1 and a quarter smaller on the show's
// pictures. FFV1 stays for archives; lossless H.264 is smallest where pictures stand still.
// The sharing formats take YUV 4:2:0 and lossy music.
// MP4 is written as fragments of about a second each behind a header without an index, so
// that a file cut off (a full disk, a size limit, a crash) plays up to its last whole
// fragment; an ordinary MP4 keeps its index at the end and is lost whole when cut.
constexpr const char* kFragmented = "movflags=empty_moov+default_base_moof:frag_duration=1000000";

constexpr VideoFormat kFormats[] = {
    {".mkv", "matroska", "", "ffvhuff", "rgb24", "context=1", "flac", 0, "lossless HuffYUV RGB and FLAC"},
    {".mkv", "matroska", "", "ffv1", "bgr0", "coder=rice:context=0:g=1", "flac", 0, "lossless FFV1 RGB and FLAC"},
    {".mkv", "matroska", "", "libx264rgb", "bgr0", "preset=ultrafast:qp=0:g=700", "flac", 0,
     "lossless H.264 RGB and FLAC"},
    {".mkv", "matroska", "", "magicyuv", "gbrp", "", "flac", 0, "lossless MagicYUV RGB and FLAC"},
    {".mkv", "matroska", "", "utvideo", "gbrp", "", "flac", 0, "lossless Ut Video RGB and FLAC"},
    {".mp4", "mp4", kFragmented, "libx264", "yuv420p", "preset=veryfast:crf=18:g=700", "aac", 192000,
     "H.264 and AAC"},
    {".webm", "webm", "", "libvpx-vp9", "yuv420p", "crf=32:b=0:deadline=realtime:cpu-used=8:row-mt=0:g=700",
     "libopus", 192000, "VP9 and Opus"},
};

bool endsWithNoCase(const std::string& text, const char* ending) {
  const std::string end = ending;
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[text.size() - end.size() + i]);
    if (std::tolower(a) != static_cast<unsigned char>(end[i])) return false;
  }
  return true;
}

}  // namespace

VideoFormatTable videoFormats() { return kFormats; }

const VideoFormat* videoFormatOf(const std::string& path, VideoFormatTable table) {
  for (const VideoFormat& row : table) {
    if (endsWithNoCase(path, row.extension)) return &row;
  }
  return nullptr;
}

const VideoFormat* videoFormatOf(const std::string& path, const std::string& codec, std::string& error,
                                 VideoFormatTable table) {
  const VideoFormat* first = videoFormatOf(path, table);
  if (!first) {
    error = "a capture file needs the extension " + videoExtensionList(table) + ": " + path;
    return nullptr;
  }
  if (codec.empty()) return first;
  for (const VideoFormat& row : table) {
    if (std::string(row.extension) == first->extension && codec == row.video) return &row;
  }
  error = std::string(first->extension) + " captures take the video codecs " +
          videoCodecList(first->extension, table) + ", not " + codec;
  return nullptr;
}

std::vector<const VideoFormat*> videoFileKinds(VideoFormatTable table) {
  std::vector<const VideoFormat*> kinds;
  for (const VideoFormat& row : table) {
    if (videoFormatOf(row.extension, table) == &row) kinds.push_back(&row);
  }
  return kinds;
}

std::string videoExtensionList(VideoFormatTable table) {
  const std::vector<const VideoFormat*> kinds = videoFileKinds(table);
  std::string list;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) list += i + 1 == kinds.size() ? " or " : ", ";
    list += kinds[i]->extension;
  }
  return list;
}

std::string videoCodecList(const std::string& extension, VideoFormatTable table) {
  std::string list;
  for (const VideoFormat& row : table) {
    if (extension != row.extension) continue;
    if (!list.empty()) list += ", ";
    list += row.video;
  }
  return list;
}

}  // namespace vrk
