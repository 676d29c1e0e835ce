// The show: a compiled-in sequence of part steps in four music blocks.
#pragma once

namespace vrk {

enum class StepKind {
  Load,     // L: a part reads its files and builds its tables
  Run,      // R: a part's own frame loop
  Free,     // F: a part releases what it loaded
  Music,    // module change or sound close
};

struct ShowStep {
  int number;         // 1 to 62, in show order
  StepKind kind;      // what the step does
  const char* label;  // the part or the music operation
  void (*action)();   // the routine called
  bool resetHook;     // tickHook = emptyTickHook right after the step
};

// The 62 steps in show order.
const ShowStep* showSequence(int& count);

// Runs one step: first the ticks that fell due since the last step reach the hook and
// counters of that moment (not the step's new ones), then the step's routine, then, where
// marked, the ticks due by its end and the reset of tickHook.
void runShowStep(const ShowStep& step);

// Runs every step in order.
void runShow();


}  // namespace vrk
