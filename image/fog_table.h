// Palette fog tables for the fogged 8-bit texture fillers: every palette colour blended
// toward the fog colour in 256 levels.
#pragma once

#include <cstdint>

#include "core/scene_record.h"

namespace vrk {

constexpr int kFogLevels = 256;                             // levels per palette index
constexpr int kFogTableEntries = 256 * kFogLevels;          // RGB555 words
constexpr uint32_t kFogTableBytes = kFogTableEntries * 2;   // 131072

extern const float fogCurve[kFogLevels];  // share of the palette colour kept at each level, 0.98 down to 0

// Allocates slot->fogTable (entry i * 256 + j: palette index i at fog level j) and fills
// it from slot->palette and the fog colour (setFogColor); adds its size to the current
// scene's memUsed when a scene is current. The slot owns the table.
void buildFogTable(Texture* slot);

// The fog table entries of one palette (768 bytes) into table (65536 words).
void fillFogTable(uint16_t* table, const uint8_t* palette);

}  // namespace vrk
