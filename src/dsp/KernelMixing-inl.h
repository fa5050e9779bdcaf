// Mixing: the output mix, the sums of squares the meters take, and the ducking
// with the clarity estimate's channel sums; every sum adds its terms in order.
// Included inside the namespace of one instruction set's kernels.

/** One channel's output with the mix held (wetAt and trimAt null), or with one wet
    share and one trim a sample: dry is then 1 - wet of that sample. */
template <bool gliding>
KVNB_INLINE float mixOutputWith (const float* x, const float* delayed, float* out, double dry, double wet, double trim,
                                 const double* wetAt, const double* trimAt, int numSamples) noexcept
{
    using L = Lanes<Doubles>;
    using Floats = typename L::Floats;
    using Ints = typename L::Ints;
    constexpr int lanes = L::count;
    Floats peaks = {};
    float peak = 0.0f;
    int n = 0;

    for (; n + lanes <= numSamples; n += lanes)
    {
        Floats xf, df;
        __builtin_memcpy (&xf, x + n, sizeof xf);
        __builtin_memcpy (&df, delayed + n, sizeof df);

        auto dryN = L::splat (dry), wetN = L::splat (wet), trimN = L::splat (trim);

        if constexpr (gliding)
        {
            wetN = L::load (wetAt + n);
            trimN = L::load (trimAt + n);
            dryN = L::splat (1.0) - wetN;
        }

        const auto y = (toDouble (xf) * dryN + wetN * toDouble (df)) * trimN;
        const auto sample = toFloat (flush (y, 1.0e-24));
        const auto magnitude = (Floats) ((Ints) sample & 0x7fffffff);
        peaks = magnitude > peaks ? magnitude : peaks;   // the largest is the largest in any order

        if (out != nullptr)
            __builtin_memcpy (out + n, &sample, sizeof sample);
    }

    for (int lane = 0; lane < lanes; ++lane)
        peak = peaks[lane] > peak ? peaks[lane] : peak;

    for (; n < numSamples; ++n)
    {
        const auto w = gliding ? wetAt[n] : wet;
        const auto y = (static_cast<double> (x[n]) * (gliding ? 1.0 - w : dry) + w * static_cast<double> (delayed[n]))
                     * (gliding ? trimAt[n] : trim);
        const auto sample = y < 1.0e-24 && y > -1.0e-24 ? 0.0f : static_cast<float> (y);
        const auto magnitude = sample < 0.0f ? -sample : sample;
        peak = magnitude > peak ? magnitude : peak;

        if (out != nullptr)
            out[n] = sample;
    }

    return peak;
}

static float mixOutput (const float* x, const float* delayed, float* out, double dry, double wet,
                        double trim, int numSamples) noexcept
{
    return mixOutputWith<false> (x, delayed, out, dry, wet, trim, nullptr, nullptr, numSamples);
}

static float mixGlidingOutput (const float* x, const float* delayed, float* out, const double* wet,
                               const double* trim, int numSamples) noexcept
{
    return mixOutputWith<true> (x, delayed, out, 0.0, 0.0, 0.0, wet, trim, numSamples);
}

//==============================================================================
static void sumSquares (const float* const* signals, int numSignals, int numSamples, double* sums) noexcept
{
    // The signals are the lanes, so each sum keeps its order; three groups of four
    // step side by side so their chains of adds overlap.
    constexpr int groupsPerPass = 3;

    for (int base = 0; base < numSignals; base += 4 * groupsPerPass)
    {
        const int groups = lesser ((numSignals - base + 3) / 4, groupsPerPass);
        const float* signal[groupsPerPass][4];
        int count[groupsPerPass];
        f64x4 sum[groupsPerPass];

        for (int g = 0; g < groups; ++g)
        {
            // Missing lanes repeat the group's last signal and are never kept.
            const int first = base + 4 * g;
            count[g] = lesser (numSignals - first, 4);
            sum[g] = splat (0.0);

            for (int k = 0; k < 4; ++k)
                signal[g][k] = signals[first + lesser (k, count[g] - 1)];
        }

        columnPass<false> (signal, count, groups, numSamples, [&sum] (int g, f64x4 x) noexcept
        {
            sum[g] += x * x;
            return f32x4 {};
        });

        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < count[g]; ++k)
                sums[base + 4 * g + k] = sum[g][k];
    }
}

//==============================================================================
/** The vector part of duckAndSum, samples as lanes: returns how many samples it took. */
#if KVNB_DOUBLES_PER_REGISTER == 2
template <bool gliding>
KVNB_INLINE int duckAndSumLanes (const float* const* x, const float* const* early, float* const* late, int numSignals,
                                 const float* gains, double dry, double wet, const double* wetAt,
                                 double* earlySums, double* lateSums, int numSamples) noexcept
{
    // Two samples a register: widening four would pass through memory.
    int n = 0;

    for (; n + 2 <= numSamples; n += 2)
    {
        const auto gain = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (gains + n)));
        const auto wet2 = gliding ? _mm_loadu_pd (wetAt + n) : _mm_set1_pd (wet);
        const auto dry2 = gliding ? _mm_sub_pd (_mm_set1_pd (1.0), wet2) : _mm_set1_pd (dry);
        auto earlySum = _mm_setzero_pd(), lateSum = _mm_setzero_pd();

        for (int c = 0; c < numSignals; ++c)
        {
            const auto dryIn = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (x[c] + n))));
            const auto earlyIn = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (early[c] + n))));
            const auto ducked = _mm_mul_ps (gain, _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (late[c] + n))));
            _mm_storel_pi (reinterpret_cast<__m64*> (late[c] + n), ducked);

            const auto term = _mm_add_pd (_mm_mul_pd (dryIn, dry2), _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), earlyIn), wet2));
            earlySum = _mm_add_pd (earlySum, term);
            lateSum = _mm_add_pd (lateSum, _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), _mm_cvtps_pd (ducked)), wet2));
        }

        _mm_storeu_pd (earlySums + n, earlySum);
        _mm_storeu_pd (lateSums + n, lateSum);
    }

    return n;
}
#else
template <bool gliding>
KVNB_INLINE int duckAndSumLanes (const float* const* x, const float* const* early, float* const* late, int numSignals,
                                 const float* gains, double dry, double wet, const double* wetAt,
                                 double* earlySums, double* lateSums, int numSamples) noexcept
{
    // A register of samples at a time with the sums in registers, each adding the
    // signals in order.
    using L = Lanes<Doubles>;
    using Floats = typename L::Floats;
    constexpr int lanes = L::count;
    int n = 0;

    for (; n + lanes <= numSamples; n += lanes)
    {
        Floats gain;
        __builtin_memcpy (&gain, gains + n, sizeof gain);
        auto earlySum = L::splat (0.0), lateSum = L::splat (0.0);
        auto wetN = L::splat (wet), dryN = L::splat (dry);

        if constexpr (gliding)
        {
            wetN = L::load (wetAt + n);
            dryN = L::splat (1.0) - wetN;
        }

        for (int c = 0; c < numSignals; ++c)
        {
            Floats dryIn, earlyIn, lateIn;
            __builtin_memcpy (&dryIn, x[c] + n, sizeof dryIn);
            __builtin_memcpy (&earlyIn, early[c] + n, sizeof earlyIn);
            __builtin_memcpy (&lateIn, late[c] + n, sizeof lateIn);

            const auto ducked = gain * lateIn;
            __builtin_memcpy (late[c] + n, &ducked, sizeof ducked);

            earlySum += toDouble (dryIn) * dryN + L::splat (2.0) * toDouble (earlyIn) * wetN;
            lateSum += L::splat (2.0) * toDouble (ducked) * wetN;
        }

        __builtin_memcpy (earlySums + n, &earlySum, sizeof earlySum);
        __builtin_memcpy (lateSums + n, &lateSum, sizeof lateSum);
    }

    return n;
}
#endif

/** Ducks and sums with the mix held (wetAt null), or with one wet share a sample:
    dry is then 1 - wet of that sample. */
template <bool gliding>
KVNB_INLINE void duckAndSumWith (const float* const* x, const float* const* early, float* const* late, int numSignals,
                                 const float* gains, double dry, double wet, const double* wetAt,
                                 double* earlySums, double* lateSums, int numSamples) noexcept
{
    for (int n = duckAndSumLanes<gliding> (x, early, late, numSignals, gains, dry, wet, wetAt, earlySums, lateSums, numSamples);
         n < numSamples; ++n)
    {
        const auto w = gliding ? wetAt[n] : wet;
        duckAndSumAt (x, early, late, numSignals, gains[n], gliding ? 1.0 - w : dry, w, earlySums, lateSums, n);
    }
}

static void duckAndSum (const float* const* x, const float* const* early, float* const* late, int numSignals,
                        const float* gains, double dry, double wet, double* earlySums, double* lateSums,
                        int numSamples) noexcept
{
    duckAndSumWith<false> (x, early, late, numSignals, gains, dry, wet, nullptr, earlySums, lateSums, numSamples);
}

static void duckAndSumGliding (const float* const* x, const float* const* early, float* const* late, int numSignals,
                               const float* gains, const double* wet, double* earlySums, double* lateSums,
                               int numSamples) noexcept
{
    duckAndSumWith<true> (x, early, late, numSignals, gains, 0.0, 0.0, wet, earlySums, lateSums, numSamples);
}
