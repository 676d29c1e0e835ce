// The show: a compiled-in sequence of part steps in four music blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vrk {

struct PartEntry;

enum class StepKind {
  Load,     // L: a part reads its files and builds its tables
  Run,      // R: a part's own frame loop
  Free,     // F: a part releases what it loaded
  Music,    // module change or sound close
};

struct ShowStep {
  int number;              // from 1, in show order
  StepKind kind;           // what the step does
  const char* label;       // the part or the music operation
  void (*action)();        // the routine called
  bool resetHook;          // tickHook = emptyTickHook right after the step
  const PartEntry* part;   // the part whose routine it is; null for a music step
};

// The steps in show order.
const ShowStep* showSequence(int& count);

// Runs one step: first the ticks that fell due since the last step reach the hook and
// counters of that moment (not the step's new ones), then the step's routine (a run step's
// between platformPartStarting and platformPartEnded, so an Escape tap ends one part), then,
// where marked, the ticks due by its end and the reset of tickHook.
void runShowStep(const ShowStep& step);

// What one step cost: display ticks, frames presented and processor time.
struct StepTime {
  const ShowStep* step;  // the step measured
  int64_t ticks;         // display ticks delivered during the step
  int64_t frames;        // frames presented during the step
  double cpuSeconds;     // processor time of the process during the step
};

// A part of the show: a run step, numbered from 1 in show order.
struct ShowPart {
  int number;         // 1 for the first run step
  const char* name;   // the run step's label
};
std::vector<ShowPart> showParts();

// The part text names: its number, its name in any letter case, or the unique beginning
// of one name. 0 with a reason when none or several match.
int findShowPart(const std::string& text, std::string& error);

// Where a run of the show starts and what it notes down.
struct ShowStart {
  int part = 1;                                // steps before this part's run step are not shown
  std::vector<int64_t>* partTicks = nullptr;   // receives each part's starting tick
  std::vector<StepTime>* stepTimes = nullptr;  // receives what each step cost
};

// Runs every step in order (runShowStep). Steps before the starting part run with
// presentation suspended and drawing skipped (the window and page say which part is being
// prepared); each run step shown names its part to the platform. With partTicks the show
// ends as the last part starts. With stepTimes, one StepTime is appended per step as it
// finishes.
void runShow(const ShowStart& start = {});

// About 390 s of show and one 46 s cycle of the end scroller, at 70 ticks per second.
constexpr int64_t kHeadlessEscapeTick = 31500;

// Nobody can press Escape in a headless run, and the end scroller ends only on Escape. Unless
// a hold keeps Escape down from some tick on, a hold of Escape from kHeadlessEscapeTick is
// added, or from two ticks after the last hold of Escape ends when that is later (a press of
// its own). Returns the tick the show is expected to end at: the start of that hold, or of
// the earliest hold that keeps Escape down.
int64_t addHeadlessEnd(std::vector<KeyHold>& holds);

}  // namespace vrk
