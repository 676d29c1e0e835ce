// Frame rate and lens flares of the texture script, and the flare animation step.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/script.h"

namespace vrk {

// FRAME_RATE of the script scriptName (1 when its value is not an integer).
int vrk_getFrameRate(const char* scriptName);

// Reads the OMNI_LIGHT blocks of textureScriptName into the omni lights of the current scene.
void vrk_readAndModifyLensFlares();

// The lens-flare reader's keyword search, with its own failure report.
void vrk_lensTools_searchString(ScriptReader& script, std::string_view keyword);

// Advances the flare cycles of the current scene for tick count tick. Called from the
// timer tick; writes only lensMap and frameIndex.
void stepLensFlares(int32_t tick);

}  // namespace vrk
