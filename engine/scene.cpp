// Engine-wide scene values.
#include "engine/scene.h"

namespace vrk {

Scene* currentScene = nullptr;
uint32_t allocatedMemory = 0;

}  // namespace vrk
