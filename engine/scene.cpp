// Engine-wide scene values, the scene load sequence and the release of a scene.
#include "engine/scene.h"

#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/settings.h"
#include "engine/lens_flares.h"
#include "engine/read3ds.h"
#include "engine/texture_script.h"
#include "engine/track.h"
#include "raster/raster_state.h"

namespace vrk {

void setSceneFiles(const char* sceneName, const char* textureScript) {
  copyName(sceneFileName, sceneName);
  copyName(textureScriptName, textureScript);
}

namespace {

// Nulls the pointer after freeing it, so freeSceneArrays can run again on the same record and free
// nothing twice.
template <typename T>
void freeArray(T*& array) {
  std::free(array);
  array = nullptr;
}

// Asks for at least one entry, so a scene with no faces and no omni lights still gets a real
// block, and a null return always means failure.
SortEntry* allocateSortBuffer(size_t entries) {
  return static_cast<SortEntry*>(std::malloc((entries ? entries : 1) * sizeof(SortEntry)));
}

}  // namespace

// Each element's arrays are freed while the parent array still holds their pointers, and only then
// the parent itself.
void freeSceneArrays(Scene& s) {
  if (s.object) {
    for (int32_t i = 0; i < s.nbrobj; ++i) {
      freeArray(s.object[i].posKey);
      freeArray(s.object[i].rotKey);
      freeArray(s.object[i].framePos);
      freeArray(s.object[i].frameRot);
    }
  }
  freeArray(s.object);
  freeArray(s.bsortBuffer1);
  freeArray(s.bsortBuffer2);
  if (s.mesh) {
    for (int32_t i = 0; i < s.nbrmesh; ++i) {
      freeArray(s.mesh[i].vertex);
      freeArray(s.mesh[i].face);
    }
  }
  freeArray(s.mesh);
  if (s.omniLight) {
    for (int32_t i = 0; i < s.nbromni; ++i) freeArray(s.omniLight[i].frame);
  }
  freeArray(s.omniLight);
  if (s.camera) {
    for (int32_t i = 0; i < s.nbrcamera; ++i) {
      freeArray(s.camera[i].rollKey);
      freeArray(s.camera[i].fovKey);
      freeArray(s.camera[i].frameRoll);
      freeArray(s.camera[i].frameFov);
    }
  }
  freeArray(s.camera);
  freeArray(s.cameraTarget);
  if (s.rawtext) {
    for (int32_t i = 0; i < s.nbrmaterial; ++i) {
      freeArray(s.rawtext[i].palette);
      // Only kTexture8 entries own a fog table.
      if (s.rawtext[i].kind == kTexture8) freeArray(s.rawtext[i].fogTable);
    }
  }
  freeArray(s.rawtext);
  freeArray(s.material);
  freeArray(s.rawTextDataStart);
  freeArray(s.rawTextData8Start);
  // One precalculated row per object exists only when trackLoaded is 1.
  if (s.trackLoaded == 1 && s.precaBuffer) {
    for (int32_t i = 0; i < s.nbrobj; ++i) freeArray(s.precaBuffer[i]);
  }
  freeArray(s.precaBuffer);
  s.trackLoaded = 0;
}

void sceneRelease(Scene& scene) {
  // Counts stay as they are; memUsed is taken off here because sceneLoad added it only on success.
  allocatedMemory -= scene.memUsed;
  freeSceneArrays(scene);
}

namespace {

void requireCamera(const Scene& scene) {
  if (scene.nbrcamera == 0) fatalError("Aucune camera n'a ete trouvee dans cette scene.\n");
}

}  // namespace

void sceneLoad(Scene& scene, const char* fileName) {
  // Reset so that the amount added to allocatedMemory at the end covers this load alone.
  scene.memUsed = 0;
  currentScene = &scene;
  keyframeSteps = vrk_getFrameRate(textureScriptName);
  // A scene without a camera is refused before its tracks are expanded.
  read3dsFile(fileName, scene, keyframeSteps, requireCamera);
  // read3dsFile cleans up its own failures; from here on, any failure frees the whole record and
  // passes the report on.
  try {
    // One sort entry per face plus one per omni light, summed in size_t: 1000 faces and 2 omnis
    // give 1002.
    const size_t entries = static_cast<size_t>(scene.nbrface) + static_cast<size_t>(scene.nbromni);
    scene.bsortBuffer1 = allocateSortBuffer(entries);
    scene.bsortBuffer2 = allocateSortBuffer(entries);
    // Both buffers are allocated before either is checked; if the first is missing, the handler
    // still frees the second.
    if (!scene.bsortBuffer1) fatalError("malloc failure - S.bsortBuffer1\n");
    if (!scene.bsortBuffer2) fatalError("malloc failure - S.bsortBuffer2\n");
    scene.nbrsort = 0;
    for (int32_t m = 0; m < scene.nbrmesh; ++m) {
      Mesh& mesh = scene.mesh[m];
      for (int32_t v = 0; v < mesh.nbrvertex; ++v) {
        for (float& level : mesh.vertex[v].intensity) level = 128.0f;
      }
    }
    vrk_readTextureScript(textureScriptName);
    vrk_readAndModifyLensFlares();
    // The kNoTrackName name means no track file, loaded with size 0.
    if (std::strcmp(trackFileName, kNoTrackName) == 0) {
      vrk_loadTrack(nullptr, 0);
    } else {
      // Computed in 64 bits so the product cannot overflow: 10 objects over 500 frames give
      // 10*500*4+8 = 20008.
      const int64_t size = static_cast<int64_t>(scene.nbrobj) * scene.nbrframe * 4 + 8;
      vrk_loadTrack(trackFileName, size);
    }
  } catch (...) {
    freeSceneArrays(scene);
    throw;
  }
  lineIntensity = 3;
  wireOffset = 0.2f;
  allocatedMemory += scene.memUsed;
}

}  // namespace vrk
