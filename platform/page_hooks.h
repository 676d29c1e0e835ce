// Watching the show from its web page. In the browser a page (or a test driving it) may
// define the global functions vrkOnPresent(tick, position, row, reports),
// vrkOnPull(frames, rate), vrkOnMusic(frame, position, row) and vrkOnStatus(text). Every
// presented frame is passed to the first with the music position last read for the picture
// and the number of reads so far (a frame drawn without reading the music shows the same
// count as the one before); every pull of the audio output to the second, before the frames
// are rendered (at rate frames a second); every music position the sound output remembers
// to the third, with the frames of the module rendered so far; what the program prepares
// before its first frame to the fourth (empty when done). Outside the browser, or without
// those functions, the calls do nothing.
#pragma once

#include <cstdint>

namespace vrk {

// A frame was presented at tick; the music position comes from the sound kit.
void pageNotePresent(int64_t tick);
void pageNoteAudioPull(int frames, int rate);
void pageNoteMusicPosition(uint64_t frame, uint32_t position, uint32_t row);
void pageNoteStatus(const char* text);

// The audio output in the page: starts keeping the playback times of the buffers SDL fills
// (false when there is no such output, and always outside the browser); then the output
// frames heard by now at `rate` frames a second, -1 before the first buffer plays.
bool pageWatchPlaybackTimes();
double pageHeardFrames(int rate);

}  // namespace vrk
