// Process-wide settings: command line, initialisation script and the texture script
// keys read at start-up. Written once at start-up; scene parts overwrite the file names.
#pragma once

#include <cstddef>

namespace vrk {

constexpr std::size_t kShortNameSize = 80;   // textureScriptName, trackFileName, iniFileName
constexpr std::size_t kLongNameSize = 160;   // sceneFileName, xmName

extern char iniFileName[kShortNameSize];        // initialisation script, "VRK.INI" unless "-ini"
extern char textureScriptName[kShortNameSize];  // texture script of the scene being set up
extern char sceneFileName[kLongNameSize];       // 3D Studio scene file of the scene being set up
extern char trackFileName[kShortNameSize];      // precalculated track file, "NONE" for none
extern char xmName[kLongNameSize];              // XM_NAME of the initialisation script (unused)
extern int soundMode;          // -1 unset, 0 no sound, 1 autodetect, 2 manual
extern int keyframeSteps;      // frames per keyframer frame (1, 2 or 3); replaced by FRAME_RATE
extern int use16bpp;           // 1: ask for a 16-bit video mode
extern int softwareRendering;  // "-soft"; read by nothing else
extern int hardware3dfx;       // "-3dfx"; read by nothing else
extern int replayerMode;       // "-replayer"; read by nothing else

// Restores every setting to its start value.
void resetSettings();

// Copies text into a fixed-size name buffer, truncating so it always stays terminated.
void copyName(char* destination, std::size_t size, const char* text);
template <std::size_t N>
void copyName(char (&destination)[N], const char* text) {
  copyName(destination, N, text);
}

}  // namespace vrk
