// Video capture through FFmpeg's libraries: one picture per tick at 70 frames per second
// and the music rendered on the same ticks, in Matroska (FFV1 RGB + FLAC, lossless), MP4
// (H.264 + AAC) or WebM (VP9 + Opus). Linked only into the programs that capture.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vrk {

enum class VideoFormat {
  None,      // the name asks for no video file
  Matroska,  // .mkv: FFV1 in RGB, FLAC
  Mp4,       // .mp4: H.264, AAC
  WebM,      // .webm: VP9, Opus
};

// The format a file name asks for by its extension (any letter case).
VideoFormat videoFormatOf(const std::string& path);

// Creates path and readies a capture into it; the encoders start with the first frame,
// whose size (times scale, nearest neighbour) is the picture's size from then on.
// nullptr with a reason when the name or the path cannot be used.
std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, int scale, std::string& error);

// "FFmpeg X" as loaded, for --version; empty in builds without FFmpeg.
std::string videoCaptureLibraryVersion();

}  // namespace vrk
