// The show sequence: four music blocks of part loads, runs and releases.
#include "program/show.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "core/timer.h"
#include "parts/show_parts.h"
#include "platform/host_time.h"
#include "platform/platform.h"
#include "runtime/music.h"
#include "video/framebuffer.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without the callgrind header, the start and stop markers in runShow become empty statements, so
// the show builds and runs the same way.
#define CALLGRIND_START_INSTRUMENTATION do {} while (0)
#define CALLGRIND_STOP_INSTRUMENTATION do {} while (0)
#endif

namespace vrk {
namespace {

std::string lowerCase(std::string text) {
  // The cast to unsigned char keeps bytes above 127 a valid argument to std::tolower; the text is
  // taken by value and returned changed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void playFirstModule() { playModule(); }
// The playing module is stopped before the next one is prepared; block 4 needs no stop of its own
// because block 3 ends with its own "stop module 3" step.
void switchToModule2() {
  stopModule();
  prepareModule("vemo-2.xm");
}
void switchToModule3() {
  stopModule();
  prepareModule("vemo-3.xm");
}
void prepareModule4() { prepareModule("vemo-4.xm"); }

// What happens to tickHook after a step.
enum class Then {
  KeepHook,   // left as the step leaves it
  ResetHook,  // set to emptyTickHook
};

// The steps of the parts of parts/show_parts.h, labelled with the part's name unless the
// step names more.
constexpr ShowStep load(const PartEntry& part, const char* label = nullptr) {
  // Number 0 is a placeholder that numberSteps overwrites; the optional label lets a load step
  // name more than the part, as in "serial picture".
  return {0, StepKind::Load, label ? label : part.name, part.load, false, &part};
}
constexpr ShowStep run(const PartEntry& part, Then then = Then::KeepHook) {
  return {0, StepKind::Run, part.name, part.run, then == Then::ResetHook, &part};
}
constexpr ShowStep release(const PartEntry& part) {
  return {0, StepKind::Free, part.name, part.release, false, &part};
}
constexpr ShowStep music(const char* label, void (*action)(), Then then = Then::KeepHook) {
  // Music steps carry no part, so code that walks the sequence for parts must skip their null
  // pointer.
  return {0, StepKind::Music, label, action, then == Then::ResetHook, nullptr};
}

// The steps numbered from 1 in the order given.
template <size_t N>
constexpr std::array<ShowStep, N> numberSteps(const ShowStep (&steps)[N]) {
  std::array<ShowStep, N> numbered{};
  for (size_t i = 0; i < N; ++i) {
    numbered[i] = steps[i];
    // Each number is the position plus one: the first load gets 1, and "play module 1", the sixth
    // entry, gets 6.
    numbered[i].number = static_cast<int>(i) + 1;
  }
  return numbered;
}

constexpr auto kShowSequence = numberSteps({
    // Block 1.
    load(kIntroPictures),
    load(kCreditsScene),
    load(kFanScene),
    load(kPictureIm182),
    load(kLogos),
    music("play module 1", playFirstModule, Then::ResetHook),
    run(kIntroPictures, Then::ResetHook),
    run(kPictureIm182),
    run(kLogos),
    run(kCreditsScene, Then::ResetHook),
    run(kFanScene, Then::ResetHook),
    release(kIntroPictures),
    release(kCreditsScene),
    release(kFanScene),
    release(kPictureIm182),
    // Block 2: its last four parts load while the module plays.
    music("stop module 1, prepare vemo-2.xm", switchToModule2),
    load(kLapinPictures),
    load(kIncubScene),
    load(kOeilScene),
    load(kCqucheScene, "cquche scene and distortion maps"),
    load(kSerialPictureFirst, "serial picture"),
    music("play module 2", playModule),
    run(kLapinPictures, Then::ResetHook),
    run(kCqucheScene, Then::ResetHook),
    run(kIncubScene, Then::ResetHook),
    run(kOeilScene, Then::ResetHook),
    run(kSerialPictureFirst, Then::ResetHook),
    release(kLapinPictures),
    release(kCqucheScene),
    release(kIncubScene),
    release(kOeilScene),
    load(kSphere),
    load(kTunnel),
    load(kAccesScene),
    load(kMixiPicture),
    run(kSerialPictureSecond, Then::ResetHook),
    run(kSphere, Then::ResetHook),
    run(kTunnel, Then::ResetHook),
    run(kAccesScene, Then::ResetHook),
    run(kMixiPicture, Then::ResetHook),
    release(kSphere),
    release(kAccesScene),
    release(kMixiPicture),
    // Block 3.
    music("stop module 2, prepare vemo-3.xm", switchToModule3),
    load(kFinalScene),
    music("play module 3", playModule),
    run(kFinalScene),
    music("stop module 3", stopModule),
    release(kFinalScene),
    // Block 4.
    music("prepare vemo-4.xm", prepareModule4),
    load(kIntroPart4Pictures),
    load(kNouvoScene),
    load(kEndScroller),
    music("play module 4", playModule),
    run(kIntroPart4Pictures),
    run(kNouvoScene),
    run(kEndScroller),
    music("stop module 4", stopModule),
    release(kNouvoScene),
    release(kEndScroller),
    release(kIntroPart4Pictures),
    music("close sound", closeSound),
});

}  // namespace

const ShowStep* showSequence(int& count) {
  // The array has static storage, so the returned pointer stays valid for the whole program, and
  // count equals the number of entries listed in kShowSequence.
  count = static_cast<int>(std::size(kShowSequence));
  return kShowSequence.data();
}

void runShowStep(const ShowStep& step) {
  platformCatchUp();
  const bool run = step.kind == StepKind::Run;
  if (run) platformPartStarting();
  step.action();
  if (run) platformPartEnded();
  if (step.resetHook) {
    // This second catch-up hands the ticks due by the step's end to the hook the step left, before
    // that hook is replaced.
    platformCatchUp();
    tickHook = emptyTickHook;
  }
}

int64_t addHeadlessEnd(std::vector<KeyHold>& holds) {
  int64_t kept = -1;  // start of the earliest hold that keeps Escape down
  int64_t lastRelease = -1;
  for (const KeyHold& hold : holds) {
    if (hold.code != kKeyEscape) continue;
    if (hold.to < 0) {
      // An Escape hold with no release (to < 0) already ends the run; the earliest start among
      // such holds is kept.
      kept = kept < 0 ? hold.from : std::min(kept, hold.from);
    } else {
      lastRelease = std::max(lastRelease, hold.to);
    }
  }
  if (kept >= 0) return kept;
  // Example: if Escape was last released at tick 31600, a new hold starts at 31602; if every
  // release was before 31498, the hold starts at 31500. The two-tick gap makes the added hold a
  // separate press.
  const int64_t end = std::max(kHeadlessEscapeTick, lastRelease + 2);
  holds.push_back({kKeyEscape, end, -1});
  return end;
}

std::vector<ShowPart> showParts() {
  std::vector<ShowPart> parts;
  for (const ShowStep& step : kShowSequence) {
    // A part's number is the count of run steps before it plus one, so the numbers follow show
    // order with no gaps.
    if (step.kind == StepKind::Run) parts.push_back({static_cast<int>(parts.size()) + 1, step.label});
  }
  return parts;
}

int findShowPart(const std::string& text, std::string& error) {
  const std::vector<ShowPart> parts = showParts();
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  // The text counts as a number only when strtol consumed all of it; "3x" and "" fall through to
  // the name search, where empty text never matches as a prefix.
  if (!text.empty() && *end == '\0') {
    if (number >= 1 && number <= static_cast<long>(parts.size())) return static_cast<int>(number);
    error = "--part needs a number from 1 to " + std::to_string(parts.size()) + " or a name (see --list-parts)";
    return 0;
  }
  const std::string wanted = lowerCase(text);
  std::vector<int> starting;
  for (const ShowPart& part : parts) {
    const std::string name = lowerCase(part.name);
    // An exact name is returned at once, even when it also begins longer names.
    if (name == wanted) return part.number;
    if (!wanted.empty() && name.rfind(wanted, 0) == 0) starting.push_back(part.number);
  }
  if (starting.size() == 1) return starting[0];
  error = starting.empty() ? "no part is named \"" + text + "\" (see --list-parts)"
                           : "\"" + text + "\" begins the names of several parts (see --list-parts)";
  return 0;
}

void runShow(const ShowStart& start) {
  const std::vector<ShowPart> parts = showParts();
  int part = 0;
  // Collecting partTicks hides the whole show, because the branch that resumes presentation is
  // never taken while partTicks is set.
  const bool unseen = start.part > 1 || start.partTicks;
  if (unseen) setPresentationSuspended(true);
  // Precondition: start.part is from 1 to the number of parts, as findShowPart returns.
  if (unseen && !start.partTicks) setPreparingText(std::string("preparing ") + parts[start.part - 1].name);
  for (const ShowStep& step : kShowSequence) {
    if (step.kind == StepKind::Run) {
      ++part;
      if (start.partTicks) {
        // The tick is read before the run step executes, so it marks the part's start; breaking at
        // the last part means that part's run step never executes.
        start.partTicks->push_back(platformTicks());
        // The list is complete: the show has nothing more to tell.
        if (part == static_cast<int>(parts.size())) break;
      }
      // With start.part 1 and no partTicks, this fires at the first run step and only clears the
      // loading text.
      if (part == start.part && !start.partTicks) {
        if (unseen) setPresentationSuspended(false);
        setPreparingText("");  // what was being prepared, or the show's start, is ready
      }
      if (!presentationSuspended()) setPartName(step.label);
    }
    const int64_t ticks = platformTicks();
    const int64_t frames = platformFramesPresented();
    const double seconds = start.stepTimes ? processorSeconds() : 0.0;
    // Run steps before the start part execute their frame loops without drawing; load, free and
    // music steps are not affected. The flag is cleared again right after the step.
    drawingSkipped = step.kind == StepKind::Run && presentationSuspended();
    // Under callgrind started with --instr-atstart=no, only the start part's run step is
    // counted (scripts/bench-instructions.sh); no-ops otherwise.
    const bool counted = step.kind == StepKind::Run && part == start.part && start.part > 1;
    // The counted flag requires start.part > 1, so a run from part 1 never turns instrumentation
    // on.
    if (counted) CALLGRIND_START_INSTRUMENTATION;
    runShowStep(step);
    if (counted) CALLGRIND_STOP_INSTRUMENTATION;
    drawingSkipped = false;
    if (start.stepTimes) {
      // The costs are differences from readings taken just before runShowStep, so they include the
      // step's own catch-ups.
      start.stepTimes->push_back({&step, platformTicks() - ticks, platformFramesPresented() - frames,
                        processorSeconds() - seconds});
    }
  }
  // A partTicks run reaches this point still suspended, since it never passes the point that
  // resumes presentation.
  if (presentationSuspended()) setPresentationSuspended(false);
}

}  // namespace vrk
