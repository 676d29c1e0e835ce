// Data of the ray-cast tunnel and sphere: camera and light paths, colour tables indexed
// texel x 256 + light, and the 8-bit textures.
#pragma once

#include "tools/vrkdata/common.h"

namespace vrk::data {

constexpr int kTunnelRecords = 512;  // at least half the light scene's frames
constexpr int kSphereRecords = 800;  // the sphere part runs about 784 records

void writeTunnelAndSphere(Output& out);

}  // namespace vrk::data
