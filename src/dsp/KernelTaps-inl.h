// Taps: fixed-delay reads of runs already written, summed with gains for the
// early reflections or read alone for the preview's ears and the pre-delays.
// Included inside the namespace of one instruction set's kernels.

template <typename V>
KVNB_INLINE void reflectionsIn (const double* ring, int size, int mask, int first, const double* delays,
                                const float* gains, int numTaps, float* output, int numSamples) noexcept
{
    using L = Lanes<V>;
    using Floats = typename L::Floats;
    constexpr int maxTaps = SimdKernels::maxReflectionTaps;
    constexpr int lanes = L::count;
    constexpr int block = 4 * lanes;   // four registers of sums side by side

    const auto ringSize = static_cast<double> (size);
    const int groups = numSamples & ~(lanes - 1);

    Floats gain[maxTaps];
    V weight[maxTaps];
    int offset[maxTaps], stretchEnd[maxTaps];

    for (int i = 0; i < numTaps; ++i)
    {
        gain[i] = L::splat (gains[i]);
        stretchEnd[i] = 0;
    }

    // Each tap reads steadily (neighbouring slots, one weight) over long stretches,
    // found a block at a time: a stretch ends where the read point changes binade,
    // is lifted or wraps. stretchEnd[i] is the first sample past tap i's stretch.
    const auto findStretch = [&] (int i, int n) noexcept
    {
        const int from = (first + n) & mask;
        const int room = steadyRoom (from, delays[i], size, mask);
        int run = room > 0 ? lesser (groups - n, room & ~(block - 1)) : 0;
        int slot = 0;
        double w = 0.0;

        if (run > 0 && steadyRun (from, run, delays[i], size, mask, slot, w))
        {
            offset[i] = slot - n;
            weight[i] = L::splat (w);
        }
        else
        {
            run = 0;
        }

        stretchEnd[i] = n + run;
    };

    // A register of samples at a time with every tap in order, each sum kept in a
    // register; the sums are chains of dependent adds, so a block runs four side by
    // side to overlap their latencies. A tap outside a stretch reads its block in general.
    for (int n = 0; n < groups; n += block)
    {
        const int blockEnd = lesser (n + block, groups);

        for (int i = 0; i < numTaps; ++i)
            if (stretchEnd[i] < blockEnd)
                findStretch (i, n);

        V sum[4] = { L::splat (0.0), L::splat (0.0), L::splat (0.0), L::splat (0.0) };
        const int count = (blockEnd - n) / lanes;

        if (count == 4)
        {
            for (int i = 0; i < numTaps; ++i)
            {
                if (stretchEnd[i] >= blockEnd)
                {
                    const double* from = ring + offset[i] + n;

                   #pragma GCC unroll 4
                    for (int g = 0; g < 4; ++g)
                    {
                        const auto a = L::load (from + lanes * g);
                        const auto b = L::load (from + lanes * g + 1);
                        sum[g] += toDouble (gain[i] * toFloat (a + (b - a) * weight[i]));
                    }
                }
                else
                {
                    for (int g = 0; g < 4; ++g)
                    {
                        const auto now = positionsAt<V> (first, n + lanes * g, mask);
                        sum[g] += toDouble (gain[i] * readRing (ring, mask, behind (now, L::splat (delays[i]), ringSize)));
                    }
                }
            }
        }
        else
        {
            for (int i = 0; i < numTaps; ++i)
                for (int g = 0; g < count; ++g)
                {
                    Floats tap;

                    if (stretchEnd[i] >= blockEnd)
                    {
                        const double* from = ring + offset[i] + n + lanes * g;
                        const auto a = L::load (from);
                        const auto b = L::load (from + 1);
                        tap = toFloat (a + (b - a) * weight[i]);
                    }
                    else
                    {
                        const auto now = positionsAt<V> (first, n + lanes * g, mask);
                        tap = readRing (ring, mask, behind (now, L::splat (delays[i]), ringSize));
                    }

                    sum[g] += toDouble (gain[i] * tap);
                }
        }

        for (int g = 0; g < count; ++g)
        {
            const auto y = toFloat (sum[g]);
            __builtin_memcpy (output + n + lanes * g, &y, sizeof y);
        }
    }

    for (int n = groups; n < numSamples; ++n)
    {
        double sum = 0.0;

        for (int i = 0; i < numTaps; ++i)
            sum += gains[i] * readAt (ring, size, mask, (first + n) & mask, delays[i]);

        output[n] = static_cast<float> (sum);
    }
}

static void reflections (const double* ring, int size, int mask, int first, const double* delays,
                         const float* gains, int numTaps, float* output, int numSamples) noexcept
{
    reflectionsIn<Doubles> (ring, size, mask, first, delays, gains, numTaps, output, numSamples);
}

//==============================================================================
static void readTap (const float* ring, int size, int mask, int first, double delay,
                     float* output, int numSamples) noexcept
{
    using L = Lanes<Doubles>;
    constexpr int lanes = L::count;
    const auto ringSize = static_cast<double> (size);
    const int groups = numSamples & ~(lanes - 1);

    // Steady stretches as long as they go, found exactly; the register of samples
    // where one ends is read in general.
    for (int n = 0; n < groups;)
    {
        const int from = (first + n) & mask;
        const int room = steadyRoom (from, delay, size, mask);
        const int run = room > 0 ? lesser (groups - n, room & ~(lanes - 1)) : 0;
        int slot = 0;
        double weight = 0.0;

        if (run > 0 && steadyRun (from, run, delay, size, mask, slot, weight))
        {
            for (int i = 0; i < run; i += lanes)
                storeSteady (&output[n + i], ring + slot + i, weight);

            n += run;
        }
        else
        {
            const auto y = readRing (ring, mask, behind (positionsAt<Doubles> (first, n, mask), L::splat (delay), ringSize));
            __builtin_memcpy (&output[n], &y, sizeof y);
            n += lanes;
        }
    }

    for (int n = groups; n < numSamples; ++n)
        output[n] = readAt (ring, size, mask, (first + n) & mask, delay);
}
