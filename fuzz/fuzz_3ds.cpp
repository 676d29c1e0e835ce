// 3D Studio reader with the keyframer expansion and the normals, at the three frame-rate
// factors (chosen by the input's length).
#include "engine/read3ds.h"
#include "engine/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vrk;
  fuzz::Run run;
  fuzz::writeInput("scene.3ds", data, size);
  Scene scene{};
  fuzz::runReader([&] { read3dsFile("scene.3ds", scene, 1 + static_cast<int>(size % 3)); });
  freeSceneArrays(scene);
  return 0;
}
