// Empty steps of a part that is not built yet: each returns at once.
#include "parts/show_parts.h"

namespace vrk {

// FIXME: not built yet.
void initVentilo() {}
void runFanScene() {}
void freeFanScene() {}

}  // namespace vrk
