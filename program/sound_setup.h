// The sound kit's set-up screen: the audio output chosen in the window.
#pragma once

namespace vrk {

// Returns false when the user left the screen; useDevice tells the chosen output.
bool runSoundSetupScreen(bool& useDevice);

}  // namespace vrk
