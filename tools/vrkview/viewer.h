// The scene viewer: loads a scene with its texture script (and track) through the show's
// own loader, draws chosen frames into a 320x240 back buffer without a window and writes
// each as a PNG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk::view {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a frame or camera the scene does not have, an unwritable picture
constexpr int kExitUsage = 2;    // wrong command line
// Fatal engine errors end with the engine's own report and status 255.

struct ViewOptions {
  std::string scene;                 // 3D Studio file (a DOS name is fine)
  std::string script;                // texture script
  std::string track = "NONE";        // precalculated track file, "NONE" for none
  int firstFrame = 0;                // first frame drawn
  int lastFrame = 0;                 // last frame drawn (inclusive)
  bool allFrames = false;            // --frames all: every frame of the scene
  int camera = 0;                    // camera index
  bool forceType = false;            // --force-render-type given
  int forcedType = 0;                // render type every face is drawn with
  std::string out;                   // output name, with %d, %Nd or %0Nd for the frame
  std::string dataDir;               // --data: folder the scene's names are relative to
  bool verbose = false;              // keep the loader's own messages
  bool help = false;
  bool version = false;              // --version
};

// Reads the command line (without the program name). False with a reason on a wrong one.
bool parseViewOptions(const std::vector<std::string>& args, ViewOptions& options, std::string& error);

// Number of frame conversions (%d, %Nd, %0Nd) in an output pattern; -1 with a reason when
// the pattern has any other conversion. "%%" is a literal percent sign.
int countFrameConversions(const std::string& pattern, std::string& error);

// The output name of a frame: the pattern with its conversion replaced by the frame number,
// or the pattern itself when it has none.
std::string frameFileName(const std::string& pattern, int frame);

// What one drawn frame held.
struct FrameSummary {
  int frame = 0;
  int facesSorted = 0;   // faces in the draw list
  int lightsSorted = 0;  // omni lights in the draw list
  uint32_t facesDrawn = 0;
  std::string file;
};

// One summary line, as the viewer prints it (without the line end).
std::string formatSummary(const FrameSummary& summary);

// Loads, draws and writes as the options say. Prints one summary line per frame on the
// standard output and problems on the standard error; returns the exit status.
int runViewer(const ViewOptions& options);

// The usage lines and the full help text.
extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace vrk::view
