// Empty steps of the parts that are not built yet: each returns at once.
#include "parts/show_parts.h"
#include "runtime/show.h"

namespace vrk {

// FIXME: the sector mode is not built yet; it returns at once.
void sectorMode() {}

// FIXME: the parts are not built yet; each step returns at once.
void loadIntroPictures() {}
void runIntroPictures() {}
void freeIntroPictures() {}
void loadCreditsScene() {}
void runCreditsScene() {}
void freeCreditsScene() {}
void initVentilo() {}
void runFanScene() {}
void freeFanScene() {}
void loadPictureIm182() {}
void runPictureIm182() {}
void freePictureIm182() {}
void loadLogos() {}
void runLogos() {}
void loadLapinPictures() {}
void runLapinPictures() {}
void freeLapinPictures() {}
void loadIncubScene() {}
void runIncubScene() {}
void freeIncubScene() {}
void loadOeilScene() {}
void runOeilScene() {}
void freeOeilScene() {}
void loadCqucheScene() {}
void runCqucheScene() {}
void freeCqucheScene() {}
void loadSerialPicture() {}
void runSerialPictureFirst() {}
void runSerialPictureSecond() {}
void loadSphere() {}
void runSphere() {}
void freeSphere() {}
void loadTunnel() {}
void runTunnel() {}
void loadAccesScene() {}
void runAccesScene() {}
void freeAccesScene() {}
void loadMixiPicture() {}
void runMixiPicture() {}
void freeMixiPicture() {}
void loadFinalScene() {}
void runFinalScene() {}
void freeFinalScene() {}
void loadIntroPart4Pictures() {}
void runIntroPart4Pictures() {}
void freeIntroPart4Pictures() {}
void loadNouvoScene() {}
void runNouvoScene() {}
void freeNouvoScene() {}
void loadEndScroller() {}
void runEndScroller() {}
void freeEndScroller() {}

}  // namespace vrk
