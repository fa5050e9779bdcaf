// A run asked for an instruction-set path (KVNB_SIMD) that this processor does not
// run would otherwise test the widest path it does run under that path's name: it
// skips every test instead, and says why.
#include "dsp/SimdKernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
    class SimdPathEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            const char* asked = std::getenv ("KVNB_SIMD");

            if (asked == nullptr)
                return;

            for (const auto path : kvnb::simd::allPaths)
                if (std::strcmp (asked, kvnb::simd::nameOf (path)) == 0 && ! kvnb::simd::isSupported (path))
                    GTEST_SKIP() << "KVNB_SIMD=" << asked << ": this build or processor does not run that path";
        }
    };

    [[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment (new SimdPathEnvironment);
}
