// The reset of the parts' fixture, kept out of its header: the parts' headers each name
// their own keys and do not all go into one file.
#include "part_fixture.h"

#include "effects/displacement.h"
#include "effects/random.h"
#include "effects/raycast.h"
#include "parts/end_scroller.h"
#include "parts/fourth_intro.h"
#include "parts/intro_pictures.h"
#include "parts/logos.h"
#include "parts/picture_im182.h"
#include "parts/plain_scenes.h"
#include "parts/serial_mixi.h"

namespace vrk::test {

// The parts' own values first (their pictures are freed while the memory count still holds
// them), then every engine block.
void resetPartState() {
  resetIntroPictures();
  resetPictureIm182();
  resetLogos();
  resetIntroPart4Pictures();
  resetPlainScenes();
  resetSerialMixi();
  resetEndScroller();
  resetRaycast();
  resetOscillators();
  resetRand();
  resetEverything();
}

}  // namespace vrk::test
