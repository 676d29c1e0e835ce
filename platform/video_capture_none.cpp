// The video capture of builds without FFmpeg (the WebAssembly build): the names are known,
// opening one says that this build cannot write video files.
#include "platform/video_capture.h"

namespace vrk {

std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, const std::string& codec, int /*scale*/,
                                              std::string& error, int /*frameRate*/) {
  if (!videoFormatOf(path, codec, error)) return nullptr;
  error = "this build cannot write video files: " + path;
  return nullptr;
}

bool videoPictureSizeFits(int /*width*/, int /*height*/, std::string& /*error*/) { return true; }

std::string videoCaptureLibraryVersion() { return std::string(); }

}  // namespace vrk
