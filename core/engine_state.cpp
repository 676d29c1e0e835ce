// Storage of the frame pipeline's engine values.
#include "core/engine_state.h"

namespace vrk {

int32_t currentFrame = 0;
float frameFraction = 0.0f;
int32_t cameraIndex = 0;
float fieldOfView = 55.0f;
float projectionScale = 0.0f;
float fogDistance = 0.0f;

void resetEngineState() {
  currentFrame = 0;
  frameFraction = 0.0f;
  cameraIndex = 0;
  fieldOfView = 55.0f;
  projectionScale = 0.0f;
  fogDistance = 0.0f;
}

}  // namespace vrk
