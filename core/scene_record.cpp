// The current scene and the memory the loaded scenes use.
#include "core/scene_record.h"

namespace vrk {

Scene* currentScene = nullptr;
uint32_t allocatedMemory = 0;

void resetSceneState() {
  currentScene = nullptr;
  allocatedMemory = 0;
}

}  // namespace vrk
