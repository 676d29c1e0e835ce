// Calls into the web page's watch functions when it defines them (see page_hooks.h), and
// the page's audio playback times.
#include "platform/page_hooks.h"

#include <emscripten.h>

#include "platform/sound_kit.h"

namespace vrk {
namespace {

// In the browser SDL fills a ScriptProcessorNode, whose audioprocess events say when the
// buffer being filled will play. This wraps SDL's handler to keep, for the latest event, that
// playback time and the output frames before it, so the frame being heard can be worked out
// from the context's output timestamp. Returns 0 when there is no such node.
EM_JS(int, watchPlaybackTimes, (), {
  var SDL2 = Module['SDL2'];
  var node = SDL2 && SDL2.audio && SDL2.audio.scriptProcessorNode;
  if (!node || !node.onaudioprocess) return 0;
  var sdlHandler = node.onaudioprocess;
  var clock = { context: SDL2.audioContext, playbackTime: -1, outputStart: 0, output: 0 };
  Module['vrkAudioClock'] = clock;
  node.onaudioprocess = function(e) {
    clock.playbackTime = e.playbackTime;
    clock.outputStart = clock.output;
    clock.output += e.outputBuffer.length;
    sdlHandler(e);
  };
  return 1;
});

// Output frames heard by now, counted at `rate` frames a second from the first event; -1
// before the first event.
EM_JS(double, heardFrames, (int rate), {
  var clock = Module['vrkAudioClock'];
  if (!clock || clock.playbackTime < 0) return -1;
  var context = clock.context;
  var heard;
  var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
  if (stamp && stamp.performanceTime) {
    heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  } else {
    heard = context.currentTime - (context.baseLatency || 0) - (context.outputLatency || 0);
  }
  return (clock.outputStart + (heard - clock.playbackTime) * context.sampleRate) * rate / context.sampleRate;
});
}  // namespace


void pageNotePresent(int64_t tick) {
  uint64_t reports = 0;
  const KitPlayStatus shown = kitLastPlayStatus(&reports);
  EM_ASM({ if (typeof vrkOnPresent === 'function') vrkOnPresent($0, $1, $2, $3); }, static_cast<double>(tick),
         shown.position, shown.row, static_cast<double>(reports));
}

void pageNoteAudioPull(int frames, int rate) {
  EM_ASM({ if (typeof vrkOnPull === 'function') vrkOnPull($0, $1); }, frames, rate);
}

void pageNoteMusicPosition(uint64_t frame, uint32_t position, uint32_t row) {
  EM_ASM({ if (typeof vrkOnMusic === 'function') vrkOnMusic($0, $1, $2); }, static_cast<double>(frame),
         position, row);
}

void pageNoteStatus(const char* text) {
  EM_ASM({ if (typeof vrkOnStatus === 'function') vrkOnStatus(UTF8ToString($0)); }, text);
}

bool pageWatchPlaybackTimes() { return watchPlaybackTimes() != 0; }

double pageHeardFrames(int rate) { return heardFrames(rate); }

}  // namespace vrk
