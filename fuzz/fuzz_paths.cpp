// Camera and light paths of the tunnel and the sphere, with the node grids of their
// first and last records.
#include <cstdlib>

#include "effects/raycast.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("path.dat", data, size);
  static BlockNode grid[kGridNodes];
  float* camera = nullptr;
  int cameraCount = 0;
  fuzz::runReader([&] { loadCameraPath(&camera, &cameraCount, "path.dat"); });
  float* lights = nullptr;
  int lightCount = 0;
  fuzz::runReader([&] { loadLightPath(&lights, &lightCount, "path.dat"); });
  if (camera && cameraCount > 0) {
    computeSphereGrid(camera, grid);
    computeSphereGrid(camera + static_cast<size_t>(cameraCount - 1) * kCameraRecordFloats, grid);
    if (lights && lightCount > 0) {
      computeTunnelGrid(camera, lights + static_cast<size_t>(lightCount - 1) * kLightRecordFloats, grid);
    }
  }
  std::free(camera);
  std::free(lights);
  return 0;
}
