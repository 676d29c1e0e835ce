// Storage of the raster state.
#include "raster/raster_state.h"

namespace vrk {

// These start values are repeated in resetRasterState, so a changed one must change in both
// places.
FaceProc faceProc = nullptr;
PolygonProc polygonProc = nullptr;
TriangleProc triangleProc = nullptr;
int32_t renderType = 0;
Texture* currentTexture = nullptr;
Texture* secondTexture = nullptr;
uint16_t flatColor = 0;
int32_t forceRenderType = 0;
int32_t forcedRenderType = 0;
int32_t lineIntensity = 3;
float wireOffset = 0.2f;
float fogScale = 0.0f;
uint32_t fillerCalls = 0;
uint32_t facesDrawn = 0;

void resetRasterState() {
  // Emptying the slots makes dispatchFace skip faces of types outside the table until a listed
  // type sets faceProc again.
  faceProc = nullptr;
  polygonProc = nullptr;
  triangleProc = nullptr;
  renderType = 0;
  currentTexture = nullptr;
  secondTexture = nullptr;
  flatColor = 0;
  forceRenderType = 0;
  forcedRenderType = 0;
  lineIntensity = 3;
  wireOffset = 0.2f;
  fogScale = 0.0f;
  fillerCalls = 0;
  facesDrawn = 0;
}

}  // namespace vrk
