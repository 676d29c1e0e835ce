// Reader of 3D Studio scene files (".3ds"): the chunk subset the engine plays back.
#pragma once

#include <string>
#include <string_view>

#include "core/errors.h"
#include "engine/scene.h"

namespace vrk {

// The reader's own failure report. message holds the whole report as printed:
// ".VRK. - 3D Studio Reader Error Handler -" and the reader's lines; the entry point prints
// it unchanged and ends with status -1.
struct SceneReaderError : FatalError {};

constexpr char kReaderBanner[] = ".VRK. - 3D Studio Reader Error Handler -\n";

// The reader's error handler: banner, "--> message", "Program Aborted".
[[noreturn]] void sceneReaderError(std::string_view message);
// A report of the reader's family with its own body lines (the keyframer's reports).
[[noreturn]] void sceneReaderReport(std::string body);

// Reads fileName into scene (everything the record held before is forgotten, not freed),
// expands the tracks with the frame-rate factor and prepares normals and sort items.
// On failure every array already allocated is freed before the report is raised.
// checkBeforeExpansion, when given, sees the scene as read, before the tracks are expanded
// (the costly part of a load), and may raise its report there.
void read3dsFile(const char* fileName, Scene& scene, int frameRateFactor,
                 void (*checkBeforeExpansion)(const Scene&) = nullptr);

// Chunk ids read by the reader.
enum ChunkId : uint16_t {
  kChunkMain = 0x4D4D,
  kChunkEditor = 0x3D3D,
  kChunkNamedObject = 0x4000,
  kChunkTriangleMesh = 0x4100,
  kChunkVertices = 0x4110,
  kChunkFaces = 0x4120,
  kChunkMaterialGroup = 0x4130,
  kChunkMapping = 0x4140,
  kChunkLocalAxes = 0x4160,
  kChunkLight = 0x4600,
  kChunkSpotlight = 0x4610,
  kChunkLightRange1 = 0x4659,
  kChunkLightRange2 = 0x465A,
  kChunkCamera = 0x4700,
  kChunkMaterialName = 0xA000,
  kChunkMaterialRender = 0xA100,
  kChunkTextureMap = 0xA200,
  kChunkMapName = 0xA300,
  kChunkMaterialEntry = 0xAFFF,
  kChunkKeyframer = 0xB000,
  kChunkObjectNode = 0xB002,
  kChunkCameraNode = 0xB003,
  kChunkTargetNode = 0xB004,
  kChunkLightNode = 0xB005,
  kChunkSegment = 0xB008,
  kChunkKeyframerHeader = 0xB00A,
  kChunkNodeHeader = 0xB010,
  kChunkPivot = 0xB013,
  kChunkPositionTrack = 0xB020,
  kChunkRotationTrack = 0xB021,
  kChunkFovTrack = 0xB023,
  kChunkRollTrack = 0xB024,
};

}  // namespace vrk
