// The show sequence: four music blocks of part loads, runs and releases.
#include "program/show.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "core/timer.h"
#include "parts/show_parts.h"
#include "platform/platform.h"
#include "runtime/music.h"

namespace vrk {
namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void playFirstModule() { playModule(); }
void switchToModule2() {
  stopModule();
  prepareModule("vemo-2.xm");
}
void switchToModule3() {
  stopModule();
  prepareModule("vemo-3.xm");
}
void prepareModule4() { prepareModule("vemo-4.xm"); }

using K = StepKind;
constexpr ShowStep kShowSequence[] = {
    {1, K::Load, "intro pictures", loadIntroPictures, false},
    {2, K::Load, "credits scene", loadCreditsScene, false},
    {3, K::Load, "fan scene", initVentilo, false},
    {4, K::Load, "picture im182", loadPictureIm182, false},
    {5, K::Load, "logos", loadLogos, false},
    {6, K::Music, "play module 1", playFirstModule, true},
    {7, K::Run, "intro pictures", runIntroPictures, true},
    {8, K::Run, "picture im182", runPictureIm182, false},
    {9, K::Run, "logos", runLogos, false},
    {10, K::Run, "credits scene", runCreditsScene, true},
    {11, K::Run, "fan scene", runFanScene, true},
    {12, K::Free, "intro pictures", freeIntroPictures, false},
    {13, K::Free, "credits scene", freeCreditsScene, false},
    {14, K::Free, "fan scene", freeFanScene, false},
    {15, K::Free, "picture im182", freePictureIm182, false},
    {16, K::Music, "stop module 1, prepare vemo-2.xm", switchToModule2, false},
    {17, K::Load, "lapin pictures", loadLapinPictures, false},
    {18, K::Load, "incub scene", loadIncubScene, false},
    {19, K::Load, "oeil scene", loadOeilScene, false},
    {20, K::Load, "cquche scene and distortion maps", loadCqucheScene, false},
    {21, K::Load, "serial picture", loadSerialPicture, false},
    {22, K::Music, "play module 2", playModule, false},
    {23, K::Run, "lapin pictures", runLapinPictures, true},
    {24, K::Run, "cquche scene", runCqucheScene, true},
    {25, K::Run, "incub scene", runIncubScene, true},
    {26, K::Run, "oeil scene", runOeilScene, true},
    {27, K::Run, "serial picture (first run)", runSerialPictureFirst, true},
    {28, K::Free, "lapin pictures", freeLapinPictures, false},
    {29, K::Free, "cquche scene", freeCqucheScene, false},
    {30, K::Free, "incub scene", freeIncubScene, false},
    {31, K::Free, "oeil scene", freeOeilScene, false},
    {32, K::Load, "sphere", loadSphere, false},
    {33, K::Load, "tunnel", loadTunnel, false},
    {34, K::Load, "acces scene", loadAccesScene, false},
    {35, K::Load, "mixi picture", loadMixiPicture, false},
    {36, K::Run, "serial picture (second run)", runSerialPictureSecond, true},
    {37, K::Run, "sphere", runSphere, true},
    {38, K::Run, "tunnel", runTunnel, true},
    {39, K::Run, "acces scene", runAccesScene, true},
    {40, K::Run, "mixi picture", runMixiPicture, true},
    {41, K::Free, "sphere", freeSphere, false},
    {42, K::Free, "acces scene", freeAccesScene, false},
    {43, K::Free, "mixi picture", freeMixiPicture, false},
    {44, K::Music, "stop module 2, prepare vemo-3.xm", switchToModule3, false},
    {45, K::Load, "final scene", loadFinalScene, false},
    {46, K::Music, "play module 3", playModule, false},
    {47, K::Run, "final scene", runFinalScene, false},
    {48, K::Music, "stop module 3", stopModule, false},
    {49, K::Free, "final scene", freeFinalScene, false},
    {50, K::Music, "prepare vemo-4.xm", prepareModule4, false},
    {51, K::Load, "intro part 4 pictures", loadIntroPart4Pictures, false},
    {52, K::Load, "nouvo scene", loadNouvoScene, false},
    {53, K::Load, "end scroller", loadEndScroller, false},
    {54, K::Music, "play module 4", playModule, false},
    {55, K::Run, "intro part 4 pictures", runIntroPart4Pictures, false},
    {56, K::Run, "nouvo scene", runNouvoScene, false},
    {57, K::Run, "end scroller", runEndScroller, false},
    {58, K::Music, "stop module 4", stopModule, false},
    {59, K::Free, "nouvo scene", freeNouvoScene, false},
    {60, K::Free, "end scroller", freeEndScroller, false},
    {61, K::Free, "intro part 4 pictures", freeIntroPart4Pictures, false},
    {62, K::Music, "close sound", closeSound, false},
};

}  // namespace

const ShowStep* showSequence(int& count) {
  count = static_cast<int>(std::size(kShowSequence));
  return kShowSequence;
}

void runShowStep(const ShowStep& step) {
  platformCatchUp();
  step.action();
  if (step.resetHook) {
    platformCatchUp();
    tickHook = emptyTickHook;
  }
}

// The process's processor time (std::clock counts wall time on some systems).
double processorSeconds() {
  timespec now{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<ShowPart> showParts() {
  std::vector<ShowPart> parts;
  for (const ShowStep& step : kShowSequence) {
    if (step.kind == StepKind::Run) parts.push_back({static_cast<int>(parts.size()) + 1, step.label});
  }
  return parts;
}

int findShowPart(const std::string& text, std::string& error) {
  const std::vector<ShowPart> parts = showParts();
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (!text.empty() && *end == '\0') {
    if (number >= 1 && number <= static_cast<long>(parts.size())) return static_cast<int>(number);
    error = "--part needs a number from 1 to " + std::to_string(parts.size()) + " or a name (see --list-parts)";
    return 0;
  }
  const std::string wanted = lowerCase(text);
  std::vector<int> starting;
  for (const ShowPart& part : parts) {
    const std::string name = lowerCase(part.name);
    if (name == wanted) return part.number;
    if (!wanted.empty() && name.rfind(wanted, 0) == 0) starting.push_back(part.number);
  }
  if (starting.size() == 1) return starting[0];
  error = starting.empty() ? "no part is named \"" + text + "\" (see --list-parts)"
                           : "\"" + text + "\" begins the names of several parts (see --list-parts)";
  return 0;
}

void runShow(const ShowStart& start) {
  int part = 0;
  const bool unseen = start.part > 1 || start.partTicks;
  if (unseen) setPresentationSuspended(true);
  for (const ShowStep& step : kShowSequence) {
    if (step.kind == StepKind::Run) {
      ++part;
      if (start.partTicks) start.partTicks->push_back(platformTicks());
      if (part == start.part && unseen && !start.partTicks) setPresentationSuspended(false);
      setPartName(step.label);
    }
    const int64_t ticks = platformTicks();
    const int64_t frames = platformFramesPresented();
    const double seconds = start.stepTimes ? processorSeconds() : 0.0;
    runShowStep(step);
    if (start.stepTimes) {
      start.stepTimes->push_back({&step, platformTicks() - ticks, platformFramesPresented() - frames,
                        processorSeconds() - seconds});
    }
  }
  if (presentationSuspended()) setPresentationSuspended(false);
}

}  // namespace vrk
