// The sector mode is not built yet: it returns at once.
#include "runtime/show.h"

namespace vrk {

// FIXME: not built yet.
void sectorMode() {}

}  // namespace vrk
