// The video capture of builds without FFmpeg (the WebAssembly build): the names are known,
// opening one says that this build cannot write video files.
#include <cctype>

#include "platform/video_capture.h"

namespace vrk {

VideoFormat videoFormatOf(const std::string& path) {
  std::string name = path;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.ends_with(".mkv")) return VideoFormat::Matroska;
  if (name.ends_with(".mp4")) return VideoFormat::Mp4;
  if (name.ends_with(".webm")) return VideoFormat::WebM;
  return VideoFormat::None;
}

std::unique_ptr<CaptureSink> openVideoCapture(const std::string& path, int /*scale*/, std::string& error) {
  error = "this build cannot write video files: " + path;
  return nullptr;
}

std::string videoCaptureLibraryVersion() { return std::string(); }

}  // namespace vrk
