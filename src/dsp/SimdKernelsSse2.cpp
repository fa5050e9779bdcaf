// The kernels at the x86-64 baseline width (two doubles a register), or at
// whatever width the target processor has when it is not an x86 one.
#define KVNB_SIMD_NAMESPACE sse2
#define KVNB_SIMD_PATH SimdPath::sse2
#include "SimdKernelBodies-inl.h"
