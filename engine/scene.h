// Scene loading and release: a 3D Studio scene with its texture script, lens flares and
// precalculated track made into a scene record.
#pragma once

#include "core/scene_record.h"

namespace vrk {

// Copies the scene file name into sceneFileName and the texture script name into
// textureScriptName. The caller sets trackFileName itself (a name or "NONE").
void setSceneFiles(const char* sceneName, const char* textureScript);

// Loads a scene file with its texture script, lens flares and precalculated track into
// scene and makes it the current scene. Every failure is fatal; on failure nothing the
// load allocated survives.
void sceneLoad(Scene& scene, const char* fileName);

// Frees every array the record owns and takes its memUsed off allocatedMemory. Counts
// are left as they are; the record must be loaded again before it is drawn.
void sceneRelease(Scene& scene);

// Frees every array of the record and sets its pointers to none, without touching
// allocatedMemory (used on the failure paths of the readers).
void freeSceneArrays(Scene& scene);

}  // namespace vrk
