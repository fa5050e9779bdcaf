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

#if KVNB_HAVE_AVX512_KERNELS
namespace avx512 { extern const SimdKernels kernels; }
#endif

namespace simd
{

namespace
{
    /** The table a build holds for a path, whether or not this processor runs it. */
    const SimdKernels* builtKernels (SimdPath path) noexcept
    {
        switch (path)
        {
            case SimdPath::scalar: return &scalar::kernels;
            case SimdPath::sse2:   return &sse2::kernels;

           #if KVNB_HAVE_AVX2_KERNELS
            case SimdPath::avx2:   return &avx2::kernels;
           #endif

           #if KVNB_HAVE_AVX512_KERNELS
            case SimdPath::avx512: return &avx512::kernels;
           #endif

            default: break;
        }

        return nullptr;
    }

    bool processorRuns (SimdPath path) noexcept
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

            case SimdPath::avx512:
                // Every subset the file is compiled for (the check also asks whether
                // the system saves the wide registers).
               #if KVNB_HAVE_AVX512_KERNELS
                return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0
                    && __builtin_cpu_supports ("avx512dq") != 0 && __builtin_cpu_supports ("avx512bw") != 0;
               #else
                return false;
               #endif
        }

        return false;
    }
}

bool isSupported (SimdPath path) noexcept
{
    return builtKernels (path) != nullptr && processorRuns (path);
}

const SimdKernels* kernelsFor (SimdPath path) noexcept
{
    return isSupported (path) ? builtKernels (path) : nullptr;
}

SimdPath selectedPath() noexcept
{
    // Read at every configuration, so a test can force each path in turn.
    if (const char* asked = std::getenv ("KVNB_SIMD"))
        for (const auto path : allPaths)
            if (std::strcmp (asked, nameOf (path)) == 0 && isSupported (path))
                return path;

    auto widest = SimdPath::scalar;

    for (const auto path : allPaths)
        if (isSupported (path))
            widest = path;

    return widest;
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
        case SimdPath::avx512: return "avx512";
    }

    return "scalar";
}

} // namespace simd

} // namespace kvnb
