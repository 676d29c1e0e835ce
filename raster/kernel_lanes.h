// The vector width a filler is compiled for, and the one switch that runs it at the width of
// the kernel set in use (core/kernel_set.h). A filler is written once as a template over its
// width; the 256-bit instance is compiled inside an AVX2 function, where the generic vector
// code of the wide kernels (raster/texel_spans.h) becomes single 256-bit instructions.
#pragma once

#include "core/kernel_set.h"

namespace vrk {

enum class Lanes { k128, k256 };

#if VRK_WIDE_KERNELS
// body<Lanes::k256>() with everything it calls inlined and compiled for AVX2.
template <class Body>
VRK_TARGET_AVX2 void runWide(const Body& body) {
  body.template operator()<Lanes::k256>();
}
#endif

// body<Lanes::k256>() where the AVX2 kernels are in use, else body<Lanes::k128>().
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
