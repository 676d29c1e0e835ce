// Precalculated visibility tracks: per scene object and frame, whether it covers pixels.
#pragma once

#include <cstdint>

namespace vrk {

constexpr char kNoTrackName[] = "NONE";  // trackFileName that names no track

// Loads the track fileName (gzip-compressed or plain) of expectedSize bytes into the
// current scene. With no file name it only clears trackLoaded. Fatal on every failure.
void vrk_loadTrack(const char* fileName, int64_t expectedSize);

}  // namespace vrk
