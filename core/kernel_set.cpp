#include "core/kernel_set.h"

#include <cstdlib>
#include <cstring>

namespace vrk {
namespace {

bool processorHasAvx2() {
#if VRK_WIDE_KERNELS
  // The features are read before main when this runs from a static initialiser.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

KernelSet chosen = detectKernelSet(std::getenv("VRK_KERNELS"));

}  // namespace

KernelSet detectKernelSet(const char* wanted) {
  if (wanted && std::strcmp(wanted, "sse2") == 0) return KernelSet::kSse2;
  return processorHasAvx2() ? KernelSet::kAvx2 : KernelSet::kSse2;
}

KernelSet kernelSet() { return chosen; }

KernelSet forceKernelSet(KernelSet set) {
  chosen = set == KernelSet::kAvx2 && !processorHasAvx2() ? KernelSet::kSse2 : set;
  return chosen;
}

const char* kernelSetName(KernelSet set) { return set == KernelSet::kAvx2 ? "avx2" : "sse2"; }

}  // namespace vrk
