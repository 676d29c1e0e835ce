// Every part of the show, one entry each: the routines the show sequence calls and the
// reset of the part's state, under the one name the part goes by (its steps' label, the
// name `--part` and `--list-parts` use). The show sequence (program/show.cpp) places the
// steps of these entries; resetShowState resets every part of the sequence.
#pragma once

#include "parts/cquche_scene.h"
#include "parts/credits_scene.h"
#include "parts/end_scroller.h"
#include "parts/fan_scene.h"
#include "parts/intro_part4_pictures.h"
#include "parts/intro_pictures.h"
#include "parts/lapin_pictures.h"
#include "parts/logos.h"
#include "parts/picture_im182.h"
#include "parts/plain_scenes.h"
#include "parts/serial_mixi.h"
#include "parts/sphere.h"
#include "parts/tunnel.h"

namespace vrk {

// One part of the show.
struct PartEntry {
  const char* name;   // the part's name, in lower case
  void (*load)();     // reads its files and builds its tables; null: nothing to load
  void (*run)();      // its frame loop
  void (*release)();  // frees what it loaded; null: its memory stays until the process ends
  void (*reset)();    // releases what it holds and restores its start state; null: none
};

// In show order of the run steps.
inline constexpr PartEntry kIntroPictures{"intro pictures", loadIntroPictures, runIntroPictures, freeIntroPictures,
                                          resetIntroPictures};
inline constexpr PartEntry kPictureIm182{"picture im182", loadPictureIm182, runPictureIm182, freePictureIm182,
                                         resetPictureIm182};
inline constexpr PartEntry kLogos{"logos", loadLogos, runLogos, nullptr, resetLogos};
inline constexpr PartEntry kCreditsScene{"credits scene", loadCreditsScene, runCreditsScene, freeCreditsScene,
                                         resetCreditsScene};
inline constexpr PartEntry kFanScene{"fan scene", initVentilo, runFanScene, freeFanScene, resetFanScene};
inline constexpr PartEntry kLapinPictures{"lapin pictures", loadLapinPictures, runLapinPictures, freeLapinPictures,
                                          resetLapinPictures};
inline constexpr PartEntry kCqucheScene{"cquche scene", loadCqucheScene, runCqucheScene, freeCqucheScene,
                                        resetCqucheScene};
inline constexpr PartEntry kIncubScene{"incub scene", loadIncubScene, runIncubScene, freeIncubScene, resetPlainScenes};
inline constexpr PartEntry kOeilScene{"oeil scene", loadOeilScene, runOeilScene, freeOeilScene, resetPlainScenes};
// The serial picture plays twice; its second run frees the picture itself.
inline constexpr PartEntry kSerialPictureFirst{"serial picture (first run)", loadSerialPicture, runSerialPictureFirst,
                                               nullptr, resetSerialMixi};
inline constexpr PartEntry kSerialPictureSecond{"serial picture (second run)", nullptr, runSerialPictureSecond,
                                                nullptr, nullptr};
inline constexpr PartEntry kSphere{"sphere", loadSphere, runSphere, freeSphere, resetSphere};
inline constexpr PartEntry kTunnel{"tunnel", loadTunnel, runTunnel, nullptr, resetTunnel};
inline constexpr PartEntry kAccesScene{"acces scene", loadAccesScene, runAccesScene, freeAccesScene, resetPlainScenes};
inline constexpr PartEntry kMixiPicture{"mixi picture", loadMixiPicture, runMixiPicture, freeMixiPicture,
                                        resetSerialMixi};
inline constexpr PartEntry kFinalScene{"final scene", loadFinalScene, runFinalScene, freeFinalScene, resetPlainScenes};
inline constexpr PartEntry kIntroPart4Pictures{"intro part 4 pictures", loadIntroPart4Pictures, runIntroPart4Pictures,
                                               freeIntroPart4Pictures, resetIntroPart4Pictures};
inline constexpr PartEntry kNouvoScene{"nouvo scene", loadNouvoScene, runNouvoScene, freeNouvoScene, resetPlainScenes};
inline constexpr PartEntry kEndScroller{"end scroller", loadEndScroller, runEndScroller, freeEndScroller,
                                        resetEndScroller};

}  // namespace vrk
