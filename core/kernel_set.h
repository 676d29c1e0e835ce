// The set of vector kernels the program runs, chosen once at start-up from the processor's
// features: the x86-64 baseline (SSE2) everywhere, the 256-bit lanes of AVX2 where the
// processor has them. Every set draws the same pixels; only the speed differs.
// VRK_KERNELS=sse2 in the environment keeps the baseline (for tests and comparisons).
#pragma once

namespace vrk {

enum class KernelSet { kSse2, kAvx2 };

// Whether this build holds the AVX2 kernels: GCC or Clang targeting x86-64 outside Windows
// (whose compilers do not align 32-byte values on the stack) and outside the browser.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32) && \
    !defined(__EMSCRIPTEN__)
#define VRK_WIDE_KERNELS 1
// A function compiled for AVX2 (never FMA: float results must not depend on the set).
#define VRK_TARGET_AVX2 __attribute__((target("avx2"), flatten))
#else
#define VRK_WIDE_KERNELS 0
#endif

// The set in use. Chosen at start-up; forceKernelSet changes it.
KernelSet kernelSet();
inline bool wideKernels() { return VRK_WIDE_KERNELS && kernelSet() == KernelSet::kAvx2; }

// The set chosen from this processor and VRK_KERNELS (a value "sse2" keeps the baseline).
KernelSet detectKernelSet(const char* wanted);

// Uses set from now on, where this build and processor hold it; returns the set in use.
KernelSet forceKernelSet(KernelSet set);

// "sse2" or "avx2".
const char* kernelSetName(KernelSet set);

// The vector width a routine is compiled for. A routine with wide kernels is written once as a
// template over its width; the 256-bit instance is compiled inside an AVX2 function, where the
// compiler's generic vectors (video/pixel_kernels.h, raster/texel_spans.h) become single
// 256-bit instructions.
enum class Lanes { k128, k256 };

#if VRK_WIDE_KERNELS
// body<Lanes::k256>() with everything it calls inlined and compiled for AVX2.
template <class Body>
VRK_TARGET_AVX2 void runWide(const Body& body) {
  body.template operator()<Lanes::k256>();
}
#endif

// body<Lanes::k256>() where the AVX2 kernels are in use, else body<Lanes::k128>(): the one
// switch between the sets.
template <class Body>
inline void withLanes(const Body& body) {
#if VRK_WIDE_KERNELS
  if (wideKernels()) {
    runWide(body);
    return;
  }
#endif
  body.template operator()<Lanes::k128>();
}

}  // namespace vrk
