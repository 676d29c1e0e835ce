// The retrace wait and the keyboard handler over the platform layer.
#include "platform/retrace.h"

#include "core/timer.h"
#include "platform/platform.h"

namespace vrk {

void keyboardInstall() {
  for (auto& key : keyState) key = 0;
  setKeyboardInstalled(true);
}

void keyboardRestore() { setKeyboardInstalled(false); }

void waitRetrace() { platformWaitRetrace(); }

}  // namespace vrk
