// The load, run and release routines of the show's parts, in show order, as the show
// sequence calls them.
#pragma once

namespace vrk {

void loadIntroPictures();
void runIntroPictures();
void freeIntroPictures();

void loadCreditsScene();
void runCreditsScene();
void freeCreditsScene();

void initVentilo();  // load step of the fan scene
void runFanScene();
void freeFanScene();

void loadPictureIm182();
void runPictureIm182();
void freePictureIm182();

void loadLogos();
void runLogos();

void loadLapinPictures();
void runLapinPictures();
void freeLapinPictures();

void loadIncubScene();
void runIncubScene();
void freeIncubScene();

void loadOeilScene();
void runOeilScene();
void freeOeilScene();

void loadCqucheScene();
void runCqucheScene();
void freeCqucheScene();

void loadSerialPicture();
void runSerialPictureFirst();
void runSerialPictureSecond();

void loadSphere();
void runSphere();
void freeSphere();

void loadTunnel();
void runTunnel();

void loadAccesScene();
void runAccesScene();
void freeAccesScene();

void loadMixiPicture();
void runMixiPicture();
void freeMixiPicture();

void loadFinalScene();
void runFinalScene();
void freeFinalScene();

void loadIntroPart4Pictures();
void runIntroPart4Pictures();
void freeIntroPart4Pictures();

void loadNouvoScene();
void runNouvoScene();
void freeNouvoScene();

void loadEndScroller();
void runEndScroller();
void freeEndScroller();

}  // namespace vrk
