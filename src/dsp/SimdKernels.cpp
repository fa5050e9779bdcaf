#include "SimdKernels.h"

#include <cstdlib>
#include <cstring>

namespace kvnb
{

namespace scalar { extern const SimdKernels kernels; }
namespace sse2 { extern const SimdKernels kernels; }

#if KVNB_HAVE_AVX2_KERNELS
namespace avx2 { extern const SimdKernels kernels; }
#endif

namespace simd
{

constexpr SimdPath kAllPaths[] = { SimdPath::scalar, SimdPath::sse2, SimdPath::avx2 };

bool isSupported (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::scalar:
        case SimdPath::sse2:
            return true;

        case SimdPath::avx2:
           #if KVNB_HAVE_AVX2_KERNELS
            return __builtin_cpu_supports ("avx2") != 0;
           #else
            return false;
           #endif
    }

    return false;
}

const SimdKernels* kernelsFor (SimdPath path) noexcept
{
    if (! isSupported (path))
        return nullptr;

    switch (path)
    {
        case SimdPath::scalar:
            return &scalar::kernels;

        case SimdPath::sse2:
            return &sse2::kernels;

        case SimdPath::avx2:
           #if KVNB_HAVE_AVX2_KERNELS
            return &avx2::kernels;
           #else
            return nullptr;
           #endif
    }

    return nullptr;
}

SimdPath selectedPath() noexcept
{
    // Read at every configuration, so a test can force each path in turn.
    if (const char* asked = std::getenv ("KVNB_SIMD"))
        for (const auto path : kAllPaths)
            if (std::strcmp (asked, nameOf (path)) == 0 && isSupported (path))
                return path;

    return isSupported (SimdPath::avx2) ? SimdPath::avx2 : SimdPath::sse2;
}

const SimdKernels& selectedKernels() noexcept
{
    // The selected path is always one the processor runs.
    const auto* kernels = kernelsFor (selectedPath());
    return kernels != nullptr ? *kernels : scalar::kernels;
}

const SimdKernels& scalarKernels() noexcept
{
    return scalar::kernels;
}

const char* nameOf (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::scalar: return "scalar";
        case SimdPath::sse2:   return "sse2";
        case SimdPath::avx2:   return "avx2";
    }

    return "scalar";
}

} // namespace simd

} // namespace kvnb
