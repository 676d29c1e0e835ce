// The scene viewer: command line, output names, and the load-draw-write loop.
#include "tools/vrkview/viewer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/dosfile.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/timer.h"
#include "engine/pipeline.h"
#include "engine/scene.h"
#include "image/png_io.h"
#include "platform/retrace.h"
#include "raster/raster_state.h"
#include "raster/rasterize.h"
#include "runtime/engine_init.h"
#include "video/framebuffer.h"

namespace vrk::view {

const char* const kUsage =
    "usage: vrkview SCENE.3ds SCRIPT.tex [--track FILE] [--frame N | --frames A-B | --frames all]\n"
    "               [--camera K] [--force-render-type T] [--data DIR] [--verbose] --out PATTERN.png\n"
    "       vrkview --help | --version\n";

const char* const kHelp =
    "vrkview - renders frames of a VRK scene to PNG pictures\n"
    "\n"
    "The scene is loaded exactly as the show loads it: the 3D Studio file, its texture script\n"
    "(render types, textures, fog, frame rate, lens flares) and, when given, its precalculated\n"
    "track. Each frame is drawn into a 320x240 RGB555 back buffer as the show draws it (the\n"
    "view cleared to the background colour, then the whole frame pipeline and rasterizer) and\n"
    "written as a 320x240 RGB PNG picture. Nothing is shown on the screen.\n"
    "\n"
    "  SCENE.3ds             the 3D Studio scene file\n"
    "  SCRIPT.tex            its texture script\n"
    "  --track FILE          precalculated visibility track (default NONE: every object drawn)\n"
    "  --frame N             draw frame N (default 0)\n"
    "  --frames A-B          draw frames A to B; --frames all draws every frame\n"
    "  --camera K            view through camera K (default 0)\n"
    "  --force-render-type T draw every face with render type T (0 gives the wireframe look)\n"
    "  --data DIR            read the scene from DIR: the names (also those inside the\n"
    "                        texture script) are relative to it, as they are to the show's\n"
    "                        data folder; the output name stays relative to where vrkview runs\n"
    "  --verbose             keep the messages of the scene loader\n"
    "  --version             the version of vrkview and of its libraries\n"
    "  --out PATTERN.png     picture to write; with several frames the name needs a frame\n"
    "                        number conversion: %d, %Nd or %0Nd (e.g. frame_%04d.png)\n"
    "\n"
    "Names may be DOS names (backslashes, any letter case). For every frame one line says how\n"
    "many faces (and omni lights) the draw list held and how many faces reached the\n"
    "rasterizer's fillers after clipping.\n"
    "\n"
    "Exit status: 0 on success; 1 when the scene has no such frame or camera or a picture\n"
    "cannot be written; 2 on a wrong command line; 255 when the engine stops with a fatal\n"
    "error (its report is printed as the show prints it).\n";

namespace {

// Reads a whole decimal integer in [0, INT_MAX].
bool parseCount(const std::string& text, int& value) {
  // The leading-digit test rejects a sign or leading spaces that strtol would otherwise accept, so
  // '+3', ' 3' and '-3' all fail here.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // errno catches a value beyond the range of long, and *end catches trailing text ('12a' stops at
  // 'a'). The INT_MAX test covers a long that is wider than int.
  if (errno != 0 || *end != '\0' || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Reads a whole decimal integer that may be negative.
bool parseInteger(const std::string& text, int& value) {
  // '-5' parses the magnitude 5 through parseCount and negates it. '--5' fails because the rest
  // starts with '-'. The most negative result is -INT_MAX.
  if (!text.empty() && text[0] == '-') {
    int magnitude = 0;
    if (!parseCount(text.substr(1), magnitude)) return false;
    value = -magnitude;
    return true;
  }
  return parseCount(text, value);
}

bool parseFrameRange(const std::string& text, ViewOptions& options) {
  if (text == "all") {
    options.allFrames = true;
    return true;
  }
  // Splits at the first dash, so '3-10' gives 3 and 10. '10-3' fails the last < first test, '-3'
  // has an empty first part, and '3-4-5' leaves '4-5', which parseCount rejects at its second
  // dash.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  int first = 0, last = 0;
  if (!parseCount(text.substr(0, dash), first) || !parseCount(text.substr(dash + 1), last) || last < first) return false;
  options.firstFrame = first;
  options.lastFrame = last;
  return true;
}

// Where a conversion starting at pattern[at] == '%' ends (one past the 'd'), or npos when it
// is not %d, %Nd or %0Nd.
size_t frameConversionEnd(const std::string& pattern, size_t at) {
  // p walks the width digits after the '%'. For '%04d' at index 0, digits is 2 and p stops at 3,
  // so 4 is returned. Three digits such as '%100d', a missing 'd', or a pattern that ends after
  // the digits all give npos.
  size_t p = at + 1;
  size_t digits = 0;
  while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9') ++p, ++digits;
  if (digits > 2 || p >= pattern.size() || pattern[p] != 'd') return std::string::npos;
  return p + 1;
}

// Sends the standard output to the null device for the scope (the loader's messages).
class QuietStdout {
 public:
  // When quiet, a duplicate of the current standard output is kept in saved_ and descriptor 1 is
  // pointed at the null device. If the dup or the open fails, descriptor 1 is left as it was.
  explicit QuietStdout(bool quiet) {
    if (!quiet) return;
    // Flushes first, so text buffered before the redirect still reaches the real output instead of
    // the null device.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
#if defined(_WIN32)
    const int null = ::open("NUL", O_WRONLY);
#else
    const int null = ::open("/dev/null", O_WRONLY);
#endif
    if (saved_ < 0 || null < 0) {
      if (null >= 0) ::close(null);
      return;
    }
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~QuietStdout() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    // Flushes what the loader buffered while quiet, so it is written to the null device before
    // descriptor 1 is put back.
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    // Marks the descriptor as given back, so a second restore (the destructor after an explicit
    // call) does nothing.
    saved_ = -1;
  }
  // Copies are deleted because two owners of saved_ would both dup2 and close the same descriptor.
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

int failure(const std::string& message) {
  std::fprintf(stderr, "vrkview: %s\n", message.c_str());
  return kExitFailure;
}

// After the engine's report of a load that stopped: when the last file looked for could not
// be opened, one line names its full path and what to pass. The names inside a texture
// script are relative to the data folder, so a scene given by its path from elsewhere finds
// the scene but not its textures.
int reportLoadFailure(const FatalError& fatal, const ViewOptions& options) {
  // reportFatal prints the engine's report and gives the status that is returned here. The extra
  // line is added only when lastOpenFailure holds a path.
  const int status = reportFatal(fatal);
  const OpenFailure& missing = lastOpenFailure();
  if (missing.path.empty()) return status;
  const std::string hint = options.dataDir.empty()
                               ? "pass --data DIR, the data folder the scene's names are relative to"
                               : "the names are relative to --data " + options.dataDir;
  std::fprintf(stderr, "vrkview: looked for %s (%s): %s\n", missing.path.c_str(), missing.reason.c_str(),
               hint.c_str());
  return status;
}

// The engine's start-up (video mode, tables) and the scene load, as the show does them.
void loadScene(const ViewOptions& options, Scene& scene) {
  // Start-up runs first, then the names are handed over and the scene is loaded. The track name is
  // copied into the engine's fixed trackFileName buffer, whose length namesFit has already checked
  // against kShortNameSize.
  engineInit();
  setSceneFiles(options.scene.c_str(), options.script.c_str());
  copyName(trackFileName, options.track.c_str());
  sceneLoad(scene, sceneFileName);
}

FrameSummary drawFrame(const Scene& scene, int frame, int camera, const ViewOptions& options) {
  // The view is cleared and the engine globals for frame, camera and forced render type are set
  // before renderSceneFrame draws the frame through the pipeline.
  clearViewport();
  currentFrame = frame;
  cameraIndex = camera;
  forceRenderType = options.forceType ? 1 : 0;
  forcedRenderType = options.forcedType;
  renderSceneFrame();
  FrameSummary summary;
  summary.frame = frame;
  // Reads the draw list the render just filled. Only the first nbrsort entries of bsortBuffer1 are
  // read, null items are skipped, and kinds other than faces and omni lights count toward neither
  // total.
  for (int32_t i = 0; i < scene.nbrsort; ++i) {
    const SortItem* item = scene.bsortBuffer1[i].item;
    if (!item) continue;
    if (item->kind == kSortFace) ++summary.facesSorted;
    else if (item->kind == kSortOmniLight) ++summary.lightsSorted;
  }
  // The engine's count of faces that reached the fillers after clipping, copied as it stands after
  // this frame's render.
  summary.facesDrawn = facesDrawn;
  return summary;
}

bool writeBackBuffer(const std::string& path, std::string& error) {
  // The back buffer holds one RGB555 value per pixel. For 320x240 this gives 76800 values, which
  // rgb555ToRgb expands into RGB bytes for writePngRgb.
  const size_t pixels = static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight);
  const std::vector<uint8_t> rgb = rgb555ToRgb(backBuffer, pixels);
  return writePngRgb(path, screenWidth, screenHeight, rgb.data(), error);
}

// The engine keeps the names in fixed buffers: longer names would be cut.
bool namesFit(const ViewOptions& options, std::string& error) {
  // value refers into options, so this table must not outlive the call.
  struct Name {
    const char* what;
    const std::string& value;
    size_t size;
  } names[] = {{"scene file", options.scene, kLongNameSize},
               {"texture script", options.script, kShortNameSize},
               {"track file", options.track, kShortNameSize}};
  for (const Name& n : names) {
    // A name of exactly size characters is also rejected, because the buffer needs room for its
    // terminating zero. The message therefore states size - 1 as the limit.
    if (n.value.size() >= n.size) {
      error = std::string(n.what) + " name is longer than " + std::to_string(n.size - 1) + " characters: " + n.value;
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseViewOptions(const std::vector<std::string>& args, ViewOptions& options, std::string& error) {
  std::vector<std::string> positional;
  bool frameGiven = false, framesGiven = false, outGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // --help and --version end parsing at once with success. Arguments after them are never
    // checked, but an error before them has already failed.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return true;
    }
    if (arg == "--version") {
      options.version = true;
      return true;
    }
    // --verbose is the only flag after which parsing goes on, and it may appear anywhere.
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    // Anything not starting with '--' is positional, except a single-dash word such as '-x', which
    // is an unknown option. '-' alone and the empty string stay positional.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (!arg.empty() && arg[0] == '-' && arg != "-") {
        error = "unknown option " + arg;
        return false;
      }
      positional.push_back(arg);
      continue;
    }
    std::string value;
    // '--frame=5' splits into '--frame' and '5'. A name joined to '=' is checked only by the else
    // chain below, so '--foo=1' and '--verbose=1' fail there, while '--foo' alone fails right
    // away, before any value is taken.
    const size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    } else {
      if (arg != "--track" && arg != "--frame" && arg != "--frames" && arg != "--camera" &&
          arg != "--force-render-type" && arg != "--out" && arg != "--data") {
        error = "unknown option " + arg;
        return false;
      }
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // Takes the next argument as the value even when it looks like an option, so '--track
      // --frame' sets the track to '--frame'. Only --out refuses such values.
      value = args[++i];
    }
    if (arg == "--track") {
      if (value.empty()) {
        error = "--track needs a file name (or NONE)";
        return false;
      }
      options.track = value;
    } else if (arg == "--frame") {
      if (!parseCount(value, options.firstFrame)) {
        error = "--frame needs a frame number, not '" + value + "'";
        return false;
      }
      // A single frame is the range N-N and leaves allFrames unchanged. Giving --frame together
      // with --frames is refused after the loop.
      options.lastFrame = options.firstFrame;
      frameGiven = true;
    } else if (arg == "--frames") {
      // parseFrameRange writes straight into options. 'all' sets allFrames and leaves firstFrame
      // and lastFrame as they were.
      if (!parseFrameRange(value, options)) {
        error = "--frames needs A-B with A <= B, or all, not '" + value + "'";
        return false;
      }
      framesGiven = true;
    } else if (arg == "--camera") {
      if (!parseCount(value, options.camera)) {
        error = "--camera needs a camera number, not '" + value + "'";
        return false;
      }
    } else if (arg == "--force-render-type") {
      // A negative number parses here, so whether a value is accepted rests on findRenderRoutines
      // returning true for it.
      if (!parseInteger(value, options.forcedType) || !findRenderRoutines(options.forcedType)) {
        error = "--force-render-type needs a render type (0-9, 12, 13, 20, 22, 23 or 50), not '" + value + "'";
        return false;
      }
      options.forceType = true;
    } else if (arg == "--out") {
      // A name like an option is a value forgotten, never a picture to write.
      if (value.empty() || value[0] == '-') {
        error = "--out needs a picture name, not '" + value + "'";
        return false;
      }
      options.out = value;
      outGiven = true;
    } else if (arg == "--data") {
      options.dataDir = value;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Checked after the loop, so the order of the two options does not matter. When one option is
  // repeated, the last value wins.
  if (frameGiven && framesGiven) {
    error = "--frame and --frames cannot both be given";
    return false;
  }
  // Exactly two positionals are needed, in the order scene file, then texture script.
  if (positional.size() != 2) {
    error = positional.size() < 2 ? "a scene file and its texture script are needed" : "too many arguments";
    return false;
  }
  options.scene = positional[0];
  options.script = positional[1];
  if (!outGiven || options.out.empty()) {
    error = "--out PATTERN.png is needed";
    return false;
  }
  // On -1, error has already been set by countFrameConversions. A fixed name is allowed for one
  // frame. '--frames all' passes here because lastFrame keeps its parsed value, so runViewer
  // checks again once the frame count is known.
  const int conversions = countFrameConversions(options.out, error);
  if (conversions < 0) return false;
  if (conversions > 1) {
    error = "the output name may hold only one frame number";
    return false;
  }
  if (conversions == 0 && options.lastFrame > options.firstFrame) {
    error = "several frames need a frame number in the output name (%d, %04d)";
    return false;
  }
  return true;
}

int countFrameConversions(const std::string& pattern, std::string& error) {
  int count = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    // '%%' is skipped as a pair, so 'a%%d.png' counts no conversion.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    const size_t end = frameConversionEnd(pattern, i);
    if (end == std::string::npos) {
      error = "the output name may only hold %d, %Nd or %0Nd (and %% for a percent sign): " + pattern;
      return -1;
    }
    ++count;
    // Jumps to the conversion's 'd' so the loop continues after it. For 'f%04d_%d', i moves from 1
    // to 4, and the total count is 2.
    i = end - 1;
  }
  return count;
}

std::string frameFileName(const std::string& pattern, int frame) {
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Scans the pattern the same way countFrameConversions does. A '%' that starts no valid
    // conversion is copied through as plain text.
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    const size_t end = frameConversionEnd(pattern, i);
    if (end == std::string::npos) {
      name += pattern[i];
      continue;
    }
    // %d, %Nd or %0Nd, at most two digits of width (frame numbers are never negative).
    const size_t width = static_cast<size_t>(std::atoi(pattern.c_str() + i + 1));
    std::string number = std::to_string(frame);
    if (number.size() < width) number.insert(0, width - number.size(), pattern[i + 1] == '0' ? '0' : ' ');
    name += number;
    i = end - 1;
  }
  return name;
}

// Frame 3 with 120 faces sorted, 98 drawn and one omni light gives 'frame 3: 120 faces sorted, 98
// drawn, 1 flare -> out_0003.png'.
std::string formatSummary(const FrameSummary& s) {
  std::string line = "frame " + std::to_string(s.frame) + ": " + std::to_string(s.facesSorted) + " faces sorted, " +
                     std::to_string(s.facesDrawn) + " drawn";
  if (s.lightsSorted > 0) line += ", " + std::to_string(s.lightsSorted) + (s.lightsSorted == 1 ? " flare" : " flares");
  return line + " -> " + s.file;
}

int runViewer(const ViewOptions& options) {
  std::string error;
  // The name lengths are checked before anything changes the working folder or starts the engine.
  if (!namesFit(options, error)) {
    std::fprintf(stderr, "vrkview: %s\n", error.c_str());
    return kExitUsage;
  }
  // The output is named relative to where vrkview was started, not to the data folder.
  const std::filesystem::path outPattern = std::filesystem::absolute(options.out);
  if (!options.dataDir.empty() && ::chdir(options.dataDir.c_str()) != 0) {
    return failure("cannot use data directory " + options.dataDir + ": " + std::strerror(errno));
  }

  // Zero-initialised before the load. On each return after a successful load, sceneRelease is
  // called on it.
  Scene scene{};
  try {
    // The guard's scope ends on success and also during unwinding from a FatalError, so standard
    // output is back before the catch reports anything.
    QuietStdout quiet(!options.verbose);
    loadScene(options, scene);
  } catch (const FatalError& fatal) {
    return reportLoadFailure(fatal, options);
  }

  int status = kExitOk;
  const int first = options.allFrames ? 0 : options.firstFrame;
  // With --frames all and a scene of 0 frames, last is -1. Unless the camera check fails, the loop
  // then draws nothing and the status stays 0.
  const int last = options.allFrames ? scene.nbrframe - 1 : options.lastFrame;
  // Only last is compared: first <= last holds from parsing (or is 0 for all), so a valid last
  // covers the whole range.
  if (last >= scene.nbrframe) {
    status = failure("frame " + std::to_string(last) + " is beyond the scene's last frame " +
                     std::to_string(scene.nbrframe - 1));
  } else if (options.camera >= scene.nbrcamera) {
    status = failure("camera " + std::to_string(options.camera) + " is beyond the scene's " +
                     std::to_string(scene.nbrcamera) + (scene.nbrcamera == 1 ? " camera" : " cameras"));
  } else if (last > first && countFrameConversions(options.out, error) == 0) {
    status = failure("several frames need a frame number in the output name (%d, %04d)");
  }

  // A failure set above means no frame is drawn, and a failed write stops the loop.
  for (int frame = first; status == kExitOk && frame <= last; ++frame) {
    FrameSummary summary;
    try {
      summary = drawFrame(scene, frame, options.camera, options);
    } catch (const FatalError& fatal) {
      // A fatal error while drawing releases the scene and returns the engine's status straight
      // away.
      sceneRelease(scene);
      return reportFatal(fatal);
    }
    // The file is named from the absolute pattern, but the summary uses the pattern as given, so
    // the printed line shows the name that was typed.
    const std::filesystem::path file = frameFileName(outPattern.string(), frame);
    std::error_code ignored;
    // Missing folders are created. A failure there is ignored and shows up as the write error
    // below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (!writeBackBuffer(file.string(), error)) {
      status = failure("cannot write " + file.string() + ": " + error);
      break;
    }
    summary.file = frameFileName(options.out, frame);
    std::printf("%s\n", formatSummary(summary).c_str());
  }
  // Flushes the summary lines before the scene and the engine state are torn down.
  std::fflush(stdout);
  sceneRelease(scene);
  keyboardRestore();
  fpuRestore();
  return status;
}

}  // namespace vrk::view
