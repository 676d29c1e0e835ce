// The reset of every layer's state, top layer first so that the parts release their
// scenes and pictures while the layers below are still intact.
#include "program/show_state.h"

#include "core/engine_state.h"
#include "core/scene_record.h"
#include "core/settings.h"
#include "core/timer.h"
#include "effects/displacement.h"
#include "effects/mixing.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "engine/texture_readers.h"
#include "engine/texture_script.h"
#include "parts/cquche_scene.h"
#include "parts/credits_scene.h"
#include "parts/end_scroller.h"
#include "parts/fan_scene.h"
#include "parts/fourth_intro.h"
#include "parts/intro_pictures.h"
#include "parts/lapin_pictures.h"
#include "parts/logos.h"
#include "parts/picture_im182.h"
#include "parts/plain_scenes.h"
#include "parts/serial_mixi.h"
#include "parts/sphere.h"
#include "parts/tunnel.h"
#include "platform/platform.h"
#include "program/sector_mode.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/engine_init.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/vesa.h"

namespace vrk {
namespace {

void resetParts() {
  resetIntroPictures();
  resetCreditsScene();
  resetFanScene();
  resetPictureIm182();
  resetLogos();
  resetLapinPictures();
  resetPlainScenes();
  resetCqucheScene();
  resetSerialMixi();
  resetSphere();
  resetTunnel();
  resetIntroPart4Pictures();
  resetEndScroller();
}

}  // namespace

void resetShowState() {
  resetParts();
  resetSectorState();
  resetMusic();  // closes and resets the sound kit too
  resetDebugOverlay();
  resetFpuState();
  resetRand();
  resetRaycast();
  resetOscillators();
  resetMixingTables();
  setTexturePictureReaders(imageTextureReaders());
  resetRasterState();
  resetFades();
  resetFramebuffer();
  resetVesa();
  resetPlatform();
  resetEngineState();
  resetSceneState();
  resetTimer();
  resetSettings();
}

}  // namespace vrk
