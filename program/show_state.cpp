// The reset of every layer's state, top layer first so that the parts release their
// scenes and pictures while the layers below are still intact.
#include "program/show_state.h"

#include <algorithm>
#include <vector>

#include "core/engine_state.h"
#include "core/scene_record.h"
#include "core/settings.h"
#include "core/timer.h"
#include "effects/displacement.h"
#include "effects/mixing.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "effects/twirl_scaled.h"
#include "engine/texture_readers.h"
#include "engine/texture_script.h"
#include "parts/show_parts.h"
#include "platform/platform.h"
#include "program/sector_mode.h"
#include "program/show.h"
#include "raster/raster_state.h"
#include "runtime/debug_overlay.h"
#include "runtime/engine_init.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/remaster.h"
#include "video/vesa.h"

namespace vrk {
namespace {

// Every part of the show sequence, each reset once (some parts share a reset).
void resetParts() {
  int count = 0;
  const ShowStep* steps = showSequence(count);
  std::vector<void (*)()> done;
  for (int i = 0; i < count; ++i) {
    const PartEntry* part = steps[i].part;
    if (!part || !part->reset || std::find(done.begin(), done.end(), part->reset) != done.end()) continue;
    part->reset();
    done.push_back(part->reset);
  }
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
  resetRemaster();
  resetScaledTwirl();
  resetFramebuffer();
  resetVesa();
  resetPlatform();
  resetEngineState();
  resetSceneState();
  resetTimer();
  resetSettings();
}

}  // namespace vrk
