// Engine values of the frame pipeline and the texture script.
#pragma once

#include <cstdint>

namespace vrk {

extern int32_t currentFrame;    // animation frame drawn now, 0 to nbrframe - 1
extern float frameFraction;     // smooth motion: how far the scene is drawn past currentFrame toward
                                // the next frame, 0 (the frame itself) to below 1
extern int32_t cameraIndex;     // camera in use
extern float fieldOfView;       // degrees; 55.0 after engine initialisation
extern float projectionScale;   // pixels per unit of view x / depth
extern float fogDistance;       // far clip and fog distance of the fogged render types

// Restores the start values set by engine initialisation.
void resetEngineState();

}  // namespace vrk
