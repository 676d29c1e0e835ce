// Calls into the web page's watch functions when it defines them (see page_hooks.h).
#include "platform/page_hooks.h"

#include "platform/sound_kit.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vrk {

#ifdef __EMSCRIPTEN__

// Passes the tick, the sound kit's last reported position and row, and its count of reports to
// vrkOnPresent when the page defines it; the 64-bit values go as doubles so the page receives them
// as plain numbers.
void pageNotePresent(int64_t tick) {
  uint64_t reports = 0;
  const KitPlayStatus shown = kitLastPlayStatus(&reports);
  EM_ASM({ if (typeof vrkOnPresent === 'function') vrkOnPresent($0, $1, $2, $3); }, static_cast<double>(tick),
         shown.position, shown.row, static_cast<double>(reports));
}

void pageNoteAudioPull(int frames) {
  EM_ASM({ if (typeof vrkOnPull === 'function') vrkOnPull($0); }, frames);
}

void pageNoteMusicPosition(uint64_t frame, uint32_t position, uint32_t row) {
  EM_ASM({ if (typeof vrkOnMusic === 'function') vrkOnMusic($0, $1, $2); }, static_cast<double>(frame),
         position, row);
}

// The page reads text as a UTF-8 C string through UTF8ToString.
void pageNoteStatus(const char* text) {
  EM_ASM({ if (typeof vrkOnStatus === 'function') vrkOnStatus(UTF8ToString($0)); }, text);
}

#else

// Outside Emscripten builds each note does nothing.
void pageNotePresent(int64_t) {}
void pageNoteAudioPull(int) {}
void pageNoteMusicPosition(uint64_t, uint32_t, uint32_t) {}
void pageNoteStatus(const char*) {}

#endif

}  // namespace vrk
