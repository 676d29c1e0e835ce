// What the show's parts share: loading a scene part's files, the frame the scene loop
// draws, the keys a run loop looks at, and the picture loaders with the ownership rules
// of the parts.
#pragma once

#include <cstdint>

#include "core/timer.h"
#include "engine/scene.h"

namespace vrk {

// Gives the engine the three names of a scene part (3D Studio file, texture script, track
// file or "NONE") and loads the scene into the part's record, which becomes current.
void loadScenePart(Scene& scene, const char* sceneFile, const char* textureScript, const char* trackFile);

// The frame the scene loop draws for timerFrame: the last frame when it is negative, the
// first when it is not below the frame count.
int32_t frameFromTimer(const Scene& scene);

// The scene loop's run prologue: the record becomes current, timerFrame = startFrame,
// currentFrame = 0, the hook is installed.
void startScenePart(Scene& scene, int32_t startFrame, void (*hook)());

inline bool escapeHeld() { return keyState[kKeyEscape] != 0; }
inline bool backspaceHeld() { return keyState[kKeyBackspace] != 0; }

// Fade channel state as the parts poll it (1 out to white, 2 in from white, 3 in from
// black, 4 out to black).
bool fadeRunning(int channel);

// One whole frame's ending as most parts do it: applyFades, waitRetrace, presentFrame.
void finishFrame();

}  // namespace vrk

