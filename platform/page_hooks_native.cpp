// Outside the browser there is no page to tell and no playback time to read.
#include "platform/page_hooks.h"

namespace vrk {

void pageNotePresent(int64_t) {}
void pageNoteAudioPull(int, int) {}
void pageNoteMusicPosition(uint64_t, uint32_t, uint32_t) {}
void pageNoteStatus(const char*) {}
bool pageWatchPlaybackTimes() { return false; }
double pageHeardFrames(int) { return -1; }

}  // namespace vrk
