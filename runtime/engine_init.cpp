// Engine initialisation and the FPU control word.
#include "runtime/engine_init.h"

#include "effects/effect_tables.h"

#include <cstdint>
#include <cstdlib>

#include "core/engine_state.h"
#include "core/scene_record.h"
#include "core/timer.h"
#include "platform/retrace.h"
#include "raster/raster_state.h"
#include "runtime/music.h"
#include "video/fades.h"
#include "video/framebuffer.h"
#include "video/vesa.h"

namespace vrk {
namespace {

bool fpuWordSaved = false;  // fpuSetSinglePrecision has run
// The x87 control word exists on x86 only (not, for example, in the WebAssembly build).
#if defined(__i386__) || defined(__x86_64__)
constexpr uint16_t kPrecisionControlMask = 0x0300;  // x87 control word bits 8 and 9
uint16_t savedFpuWord = 0;                          // x87 control word at that time
#endif

}  // namespace

void fpuSetSinglePrecision() {
#if defined(__i386__) || defined(__x86_64__)
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  savedFpuWord = word;
  fpuWordSaved = true;
  word = static_cast<uint16_t>(word & ~kPrecisionControlMask);
  asm volatile("fldcw %0" : : "m"(word));
#else
  fpuWordSaved = true;
#endif
}

void fpuRestore() {
  if (!fpuWordSaved) return;
#if defined(__i386__) || defined(__x86_64__)
  uint16_t word = savedFpuWord;
  asm volatile("fldcw %0" : : "m"(word));
#endif
}

void resetFpuState() {
  fpuRestore();
  fpuWordSaved = false;
}

void engineInit() {
  keyboardInstall();
  fpuSetSinglePrecision();
  // fogDistance is still 0: the quotient is positive infinity, recomputed before use.
  fogScale = 255.0f / fogDistance;
  // Start values of the engine state.
  tickCount = 0;
  vblCount = 0;
  timerFrame = 0;
  tickHook = emptyTickHook;
  musicStatusRead = 0;
  resetEngineState();
  allocatedMemory = 0;
  const float scale = fogScale;
  resetRasterState();
  fogScale = scale;
  std::free(backBuffer);  // none before the first mode set; the mode set allocates it
  backBuffer = nullptr;
  setDefaultVideoMode();
  initFades();
  initEffectTables();
}

}  // namespace vrk
