// The kernels with AVX2 (four doubles a register). This file alone is compiled
// with -mavx2, which enables no fused multiply-add; it is only called after the
// processor was seen to support AVX2.
#define KVNB_SIMD_NAMESPACE avx2
#define KVNB_SIMD_PATH SimdPath::avx2
#include "SimdKernelBodies-inl.h"
