// The show's view of the display refresh and the keyboard: the retrace wait and the
// keyboard handler, over the platform's tick delivery and key events.
#pragma once

namespace vrk {

// Clears keyState and starts recording key transitions into it.
void keyboardInstall();
// Stops recording key transitions.
void keyboardRestore();

// Returns at the start of the next display refresh (the platform delivers its tick).
void waitRetrace();

}  // namespace vrk
