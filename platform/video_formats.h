// The video files a capture can write, as one table: each row is a file extension with its
// container, one video encoder with its settings and input pixels, and the audio encoder.
// Read by both builds (with and without FFmpeg), by the option checks, the messages and the
// help text, and by the tests: adding a format or an encoder is one row. The look-ups take
// the table as their last argument (the program's own by default), so a test can try a row.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vrk {

struct VideoFormat {
  const char* extension;     // the file name's ending, any letter case (".mkv")
  const char* container;     // libavformat's muxer ("matroska")
  const char* muxerOptions;  // the muxer's settings "key=value:key=value" (empty: its defaults)
  const char* video;         // libavcodec's video encoder, the name --capture-codec takes
  const char* pixels;        // the encoder's input, by libavutil's pixel format name
  const char* videoOptions;  // encoder settings "key=value:key=value" (g: pictures a key frame)
  const char* audio;         // libavcodec's audio encoder, fed at the sound kit's mix rate
  int audioBitRate;          // bits per second; 0 for a lossless encoder
  const char* summary;       // for the help: what the file holds
};

using VideoFormatTable = std::span<const VideoFormat>;

// Every row; the first row of an extension is its default encoder.
VideoFormatTable videoFormats();

// The default row of the file name's extension; nullptr when the name asks for no video file.
const VideoFormat* videoFormatOf(const std::string& path, VideoFormatTable table = videoFormats());
// The row of the file name's extension with the video encoder codec (empty: the default);
// nullptr with a reason when the extension or the encoder is not in the table.
const VideoFormat* videoFormatOf(const std::string& path, const std::string& codec, std::string& error,
                                 VideoFormatTable table = videoFormats());

// The default row of each extension, in the table's order.
std::vector<const VideoFormat*> videoFileKinds(VideoFormatTable table = videoFormats());
// The extensions for a message: ".mkv, .mp4 or .webm".
std::string videoExtensionList(VideoFormatTable table = videoFormats());
// The video encoders of one extension, its default first: "ffvhuff, ffv1, libx264rgb".
std::string videoCodecList(const std::string& extension, VideoFormatTable table = videoFormats());

}  // namespace vrk
