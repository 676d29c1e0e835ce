// The kernel sets a test runs its kernels with: each set this build and processor hold, put
// in use in turn.
#pragma once

#include <cstdlib>
#include <vector>

#include "core/kernel_set.h"

namespace vrk::test {

// The kernel sets this build and processor can run.
inline std::vector<KernelSet> kernelSetsHere() {
  std::vector<KernelSet> sets;
  for (KernelSet set : {KernelSet::kSse2, KernelSet::kAvx2}) {
    if (forceKernelSet(set) == set) sets.push_back(set);
  }
  forceKernelSet(detectKernelSet(std::getenv("VRK_KERNELS")));
  return sets;
}

// Puts a kernel set in use for its lifetime, then the one chosen at start-up.
struct KernelSetInUse {
  explicit KernelSetInUse(KernelSet set) { forceKernelSet(set); }
  ~KernelSetInUse() { forceKernelSet(detectKernelSet(std::getenv("VRK_KERNELS"))); }
  KernelSetInUse(const KernelSetInUse&) = delete;
  KernelSetInUse& operator=(const KernelSetInUse&) = delete;
};

}  // namespace vrk::test
