// Video capture through FFmpeg's libraries: one picture per tick at 70 frames per second
// and the music rendered on the same ticks, in a format of the table in video_formats.h
// (lossless Matroska, MP4 or WebM). Linked only into the programs that capture; builds
// without FFmpeg (video_capture_none.cpp) refuse to open one.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/video_formats.h"

namespace vrk {

// Creates path and readies a capture into it with the video encoder codec (empty: the
// extension's default). The encoders start with the first frame, whose size (times scale,
// nearest neighbour) is the picture's size from then on. Encoding runs on a thread of its
// own, a few pictures behind the caller. nullptr with a reason when the name, the encoder or
// the path cannot be used. A picture's number is its time in 1/frameRate seconds (the tick
// at 70 per second, or the presentation of smooth motion).
std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, const std::string& codec, int scale,
                                              std::string& error, int frameRate = 70);

// Whether FFmpeg takes pictures of width x height; false with "WxH pictures, too large
// for FFmpeg" otherwise. Checked before a capture file is made.
bool videoPictureSizeFits(int width, int height, std::string& error);

// "FFmpeg X" as loaded, for --version; empty in builds without FFmpeg.
std::string videoCaptureLibraryVersion();

}  // namespace vrk
