// Empty steps of a part that is not built yet: each returns at once.
#include "parts/show_parts.h"

namespace vrk {

// FIXME: not built yet.
void loadIntroPictures() {}
void runIntroPictures() {}
void freeIntroPictures() {}

}  // namespace vrk
