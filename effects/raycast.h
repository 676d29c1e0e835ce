// Ray-cast tunnel and sphere: one ray per node of the block mapper's grid, intersected
// with a cylinder or a sphere of radius 255, turned into texture coordinates and light;
// the block mapper fills the pixels. Camera and light paths come from prepared files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "effects/block_mapper.h"

namespace vrk {

constexpr int kCameraRecordFloats = 7;   // position x, y, z; target x, y, z; roll (degrees)
constexpr int kLightRecordFloats = 12;   // four lights, x, y, z each
constexpr int kTunnelTextureFrames = 4;  // textures in "datas\total.raw"
constexpr size_t kRawTextureBytes = 65536;

// Loaded state of the two effects. The parts load it (below) and free it.
extern uint8_t* tunnelTextures;      // kTunnelTextureFrames textures of 256x256 texels
extern uint16_t* tunnelColorTable;   // 65536 RGB555, texel x 256 + light index
extern float* tunnelCamera;          // tunnelCameraCount camera records
extern float* tunnelLights;          // tunnelLightCount light records
extern int tunnelRecordCount;        // count variable shared by the tunnel's two loaders (the last read)
extern int tunnelCameraCount;        // records in tunnelCamera
extern int tunnelLightCount;         // records in tunnelLights
extern BlockNode tunnelGrid[kGridNodes];  // node grid of the last tunnel frame
extern uint8_t* sphereTexture;       // one texture of 256x256 texels
extern uint16_t* sphereColorTable;   // 65536 RGB555
extern float* sphereCamera;          // sphereRecordCount camera records
extern int sphereRecordCount;        // records in sphereCamera
extern BlockNode sphereGrid[kGridNodes];  // node grid of the last sphere frame

// Forgets the loaded state (pointers to null, counts to 0) without freeing it (tests).
void resetRaycast();

// Reads count RGB555 words into buffer (allocated by the caller, count words long).
void loadColorTable(uint16_t* buffer, int count, std::string_view fileName);
// Reads a camera path: a float record count (cut toward zero), then its records. The new
// buffer (malloc, caller owns) goes to *result, the count to *count.
void loadCameraPath(float** result, int* count, std::string_view fileName);
// The same for a light path of 12-float records.
void loadLightPath(float** result, int* count, std::string_view fileName);
// Reads size bytes of raw 8-bit texels into a new buffer (malloc, caller owns).
void loadRawTexture(uint8_t** result, size_t size, std::string_view fileName);

// The tunnel's camera then light path through the shared count variable, keeping each
// path's own record count for the bounds of renderTunnel.
void loadTunnelPaths(std::string_view cameraFileName, std::string_view lightFileName);
// The sphere's camera path into sphereCamera and sphereRecordCount.
void loadSpherePath(std::string_view cameraFileName);

// Node grids for one camera record (7 floats) and, for the tunnel, one light record.
void computeTunnelGrid(const float* camera, const float* lights, BlockNode* grid);
void computeSphereGrid(const float* camera, BlockNode* grid);

// One frame into backBuffer (pitch 320). The record index is kept inside the loaded
// paths (clamped to the last record); textureFrame selects one of the tunnel's textures.
void renderTunnel(int record, int textureFrame);
void renderSphere(int record);

}  // namespace vrk
