// The vector kernels, compiled once per instruction set: the including file names
// the namespace (KVNB_SIMD_NAMESPACE) and the path (KVNB_SIMD_PATH), and its compiler
// flags choose the width the four-lane vectors map to. Nothing from another header
// is inlined here, so no code built for a wider instruction set can leak into the
// rest of the program.
//
// Each lane repeats the scalar code's operations in its order: a + b, a * b and the
// conversions round the same in a lane as in a scalar register, and -ffp-contract=off
// keeps every multiply and add apart.

#include "SimdKernels.h"

#include <type_traits>

#if defined (__SSE2__)
 #include <immintrin.h>   // intrinsics only: always inlined, never emitted as functions of their own
#endif

// Vector values only pass between functions that are inlined into one kernel, so
// the calling convention of a wider build never meets a narrower one.
#pragma GCC diagnostic ignored "-Wpsabi"

// GCC's conversion and gather intrinsics start from registers their headers leave
// undefined on purpose, which its own check for uninitialised use then reports
// wherever they are inlined.
#if ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace kvnb::KVNB_SIMD_NAMESPACE
{

#include "KernelVocabulary-inl.h"
#include "KernelSampleSteps-inl.h"
#include "KernelRings-inl.h"
#include "KernelTaps-inl.h"
#include "KernelMixing-inl.h"
#include "KernelSections-inl.h"
#include "KernelZoneNetwork-inl.h"

#undef KVNB_INLINE

extern const SimdKernels kernels;
const SimdKernels kernels { KVNB_SIMD_PATH, zoneNetwork, reflections, sections, shadows, readTap, mixOutput, mixGlidingOutput,
                            sumSquares, duckAndSum, duckAndSumGliding };

} // namespace kvnb::KVNB_SIMD_NAMESPACE
