// The kernels with AVX-512 (eight doubles a register). This file alone is compiled
// with the AVX-512 F, VL, DQ and BW subsets and without fused multiply-adds; it is
// only called after the processor was seen to support every one of them.
#define KVNB_SIMD_NAMESPACE avx512
#define KVNB_SIMD_PATH SimdPath::avx512
#include "SimdKernelBodies-inl.h"
