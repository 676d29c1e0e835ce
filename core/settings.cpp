// Storage of the process-wide settings.
#include "core/settings.h"

#include <cstring>

namespace vrk {

char iniFileName[kShortNameSize];
char textureScriptName[kShortNameSize];
char sceneFileName[kLongNameSize];
char trackFileName[kShortNameSize];
char xmName[kLongNameSize];
int soundMode = -1;
int keyframeSteps = 1;
int use16bpp = 0;
int softwareRendering = 0;
int hardware3dfx = 0;
int replayerMode = 0;

void copyName(char* destination, std::size_t size, const char* text) {
  // A zero-sized buffer gets nothing written, not even a terminator.
  if (size == 0) return;
  const std::size_t length = std::strlen(text);
  // For example, size 8 and an 11-character text keep 7 characters and put the terminator at index
  // 7.
  const std::size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(destination, text, kept);
  destination[kept] = '\0';
}

// These values match the initialisers above, so a reset returns every setting to its state at
// program start.
void resetSettings() {
  copyName(iniFileName, "VRK.INI");
  textureScriptName[0] = '\0';
  sceneFileName[0] = '\0';
  trackFileName[0] = '\0';
  xmName[0] = '\0';
  soundMode = -1;
  keyframeSteps = 1;
  use16bpp = 0;
  softwareRendering = 0;
  hardware3dfx = 0;
  replayerMode = 0;
}

}  // namespace vrk
