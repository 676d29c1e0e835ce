// Timed screen fades.
#include "runtime/timer.h"

namespace vrk {

// FIXME: fade channels are not built yet; the tick has nothing to count down.
void stepFades() {}

}  // namespace vrk
