// Empty steps of a part that is not built yet: each returns at once.
#include "parts/show_parts.h"

namespace vrk {

// FIXME: not built yet.
void loadIncubScene() {}
void runIncubScene() {}
void freeIncubScene() {}
void loadOeilScene() {}
void runOeilScene() {}
void freeOeilScene() {}
void loadAccesScene() {}
void runAccesScene() {}
void freeAccesScene() {}
void loadFinalScene() {}
void runFinalScene() {}
void freeFinalScene() {}
void loadNouvoScene() {}
void runNouvoScene() {}
void freeNouvoScene() {}

}  // namespace vrk
