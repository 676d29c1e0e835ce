// The show: a compiled-in sequence of part steps in four music blocks.
#pragma once

#include <cstdint>
#include <vector>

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

// What one step cost: display ticks, frames presented and processor time.
struct StepTime {
  const ShowStep* step;  // the step measured
  int64_t ticks;         // display ticks delivered during the step
  int64_t frames;        // frames presented during the step
  double cpuSeconds;     // processor time of the process during the step
};

// Processor time used by the process so far, in seconds.
double processorSeconds();

// Runs every step in order, resetting tickHook where marked; with times, appends one
// StepTime per step as it finishes.
void runShow(std::vector<StepTime>* times = nullptr);

}  // namespace vrk
