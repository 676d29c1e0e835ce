// What the show's parts share: the screen size they draw at, their picture buffers, the
// keys a run loop looks at, and the frame loop of the parts that show a 3D scene. The
// screen fades they start and poll (`Fade`, `fadeRunning`) are video/fades.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/constants.h"
#include "core/timer.h"
#include "engine/scene.h"
#include "video/fades.h"

namespace vrk {

// ---- Pictures ------------------------------------------------------------------------

constexpr int kScreenPixels = kScreenWidth * kScreenHeight;    // pixels of a whole-screen picture
constexpr int kWidePixels = kScreenWidth * 200;                // pixels of a 320 x 200 picture
constexpr size_t kScreenBytes = size_t{kScreenPixels} * 2;     // bytes of a whole-screen RGB555 picture
constexpr size_t kPicture32Bytes = size_t{kScreenPixels} * 4;  // bytes of a 32-bit screen picture

// A packed picture of `pixels` RGB555 pixels; fatal when the file is missing or short.
uint16_t* loadPicture15(const char* fileName, int pixels);

// A 320 x 240 RGB555 picture, cleared to black when asked; `failure` is the fatal message
// when the memory is not there.
uint16_t* allocatePicture15(const char* failure, bool cleared);

// A 320 x 240 picture of 32-bit pixels (blue, green, red, 0), not cleared; `failure` is the
// fatal message when the memory is not there.
uint8_t* allocatePicture32(const char* failure);

// Frees a buffer a part allocated and forgets it; nothing happens for a null one.
template <typename T>
void freeBuffer(T*& buffer) {
  std::free(const_cast<void*>(static_cast<const void*>(buffer)));
  buffer = nullptr;
}

// ---- Keys and frames -----------------------------------------------------------------

constexpr int kKeyQ = 0x10;  // scan code of Q: ends the logo phase, holds the cquche wireframe debug pass
constexpr int kKeyW = 0x11;  // scan code of W: ends the first title phase of the logos

inline bool escapeHeld() { return keyState[kKeyEscape] != 0; }
inline bool backspaceHeld() { return keyState[kKeyBackspace] != 0; }

// One whole frame's ending as most parts do it: applyFades, waitRetrace, presentFrame.
void finishFrame();

// ---- Scene parts ---------------------------------------------------------------------

// Gives the engine the three names of a scene part (3D Studio file, texture script, track
// file or "NONE") and loads the scene into the part's record, which becomes current.
void loadScenePart(Scene& scene, const char* sceneFile, const char* textureScript, const char* trackFile);

// The release step of a scene part: the tick hook back to the empty one, the scene freed.
void releaseScenePart(Scene& scene);

// frame wrapped into the scene: the last frame when it is negative, the first when it is
// not below the frame count.
int32_t wrapSceneFrame(const Scene& scene, int32_t frame);

// The frame the scene loop draws for timerFrame (wrapSceneFrame of timerFrame).
int32_t frameFromTimer(const Scene& scene);

// The fog a scene part opens with.
struct SceneFog {
  float distance;          // fogDistance
  float red, green, blue;  // fog and background colour (setFogColor), 0 to 255
};
constexpr SceneFog kNoFog{512000.0f, 0.0f, 0.0f, 0.0f};  // beyond every scene, black

// How a scene part opens its run.
struct SceneOpening {
  int32_t startFrame = 0;             // timerFrame at the start
  void (*hook)() = emptyTickHook;     // the part's tick hook
  void (*fade)(int speed) = nullptr;  // the opening fade (fadeInFromWhite, ...); null: none
  int fadeSpeed = 0;                  // ticks per step of that fade
  const SceneFog* fog = nullptr;      // null: the fog stays as the parts before left it
};

// The run prologue of a scene part, in this order: the record becomes current, timerFrame
// = startFrame, currentFrame = 0, the hook is installed, the opening fade starts, the fog
// is set.
void startScenePart(Scene& scene, const SceneOpening& opening);

// Where a scene part's frame draws the debug overlay while Backspace is held.
enum class DebugOverlayAt {
  BeforeAdditions,  // right after the scene, under the part's additions
  AfterFades,       // over the faded frame, just before the retrace
};

// Memory a frame's drawing changes and a later frame reads. With smooth motion a tick's
// in-between frames are drawn first, each from the state the tick's own frame starts from:
// what they changed is put back before the next.
class FrameMemory {
 public:
  void keep(void* data, size_t bytes);  // the bytes at data as they are now
  void restore() const;                 // every kept region as it was kept

 private:
  struct Region {
    void* data;
    std::vector<unsigned char> bytes;
  };
  std::vector<Region> regions_;
};

// What a scene part adds to the shared frame; every step left null is skipped.
struct SceneFrameSteps {
  bool (*endedBeforeFrame)() = nullptr;  // tested with Escape before each frame, on the status polled last
  void (*beforeClear)() = nullptr;       // first step of a frame
  bool clearsViewport = true;            // false: the part fills the whole screen itself
  void (*afterClear)() = nullptr;        // drawn under the scene, before the music is polled
  bool (*endedAfterPoll)() = nullptr;    // tested on the status just polled, before anything is drawn
  int32_t (*sceneFrame)() = nullptr;     // the scene frame to draw; null: frameFromTimer
  void (*beforeScene)() = nullptr;       // set-up of the scene drawing (forced render type, centre, ...)
  void (*drawScene)() = nullptr;         // draws the scene; null: renderSceneFrame
  DebugOverlayAt debugOverlay = DebugOverlayAt::BeforeAdditions;
  void (*drawAdditions)() = nullptr;      // the part's overlays over the scene
  bool (*endsBeforePresent)() = nullptr;  // tested after drawing: true ends the loop without presenting
  // Smooth motion: what the part's steps change that later frames read (the random
  // generator, currentFrame and the faces turned round are kept for every part).
  void (*keepState)(FrameMemory& memory) = nullptr;
};

// The frame loop of a scene part. Each frame, in this order: the Escape and
// endedBeforeFrame tests, beforeClear, clearViewport, afterClear, pollMusicStatus, the
// endedAfterPoll test, currentFrame from sceneFrame, beforeScene, the scene, the debug
// overlay (BeforeAdditions), drawAdditions, the endsBeforePresent test, applyFades, the
// debug overlay (AfterFades), waitRetrace, presentFrame. The loop ends at the first test
// that holds. With smooth motion (platform/smooth_motion.h) the frame of a tick is drawn
// at the fraction of its first presentation time (frameFraction), and one more frame for
// each later presentation time in the tick, drawn before it from the same state and undone.
void runSceneLoop(const Scene& scene, const SceneFrameSteps& steps);

}  // namespace vrk
