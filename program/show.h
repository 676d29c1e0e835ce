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

// Runs every step in order, resetting tickHook where marked.
void runShow();


}  // namespace vrk
