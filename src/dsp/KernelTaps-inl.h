// Taps: fixed-delay reads of runs already written, summed with gains for the
// early reflections or read alone for the preview's ears and the pre-delays.
// Included inside the namespace of one instruction set's kernels.

static void reflections (const double* ring, int size, int mask, int first, const double* delays,
                         const float* gains, int numTaps, float* output, int numSamples) noexcept
{
    constexpr int maxTaps = SimdKernels::maxReflectionTaps;

    const auto ringSize = static_cast<double> (size);
    const auto ringMask = splat (mask);
    const int groups = numSamples & ~3;

    f32x4 gain[maxTaps];
    f64x4 weight[maxTaps];
    int offset[maxTaps], stretchEnd[maxTaps];

    for (int i = 0; i < numTaps; ++i)
    {
        gain[i] = f32x4 { gains[i], gains[i], gains[i], gains[i] };
        stretchEnd[i] = 0;
    }

    // Each tap reads steadily (neighbouring slots, one weight) over long stretches,
    // found a block of sixteen samples at a time: a stretch ends where the read
    // point changes binade, is lifted or wraps. stretchEnd[i] is the first sample
    // past tap i's stretch.
    const auto findStretch = [&] (int i, int n) noexcept
    {
        const int from = (first + n) & mask;
        const int room = steadyRoom (from, delays[i], size, mask);
        int run = room > 0 ? lesser (groups - n, room & ~15) : 0;
        int slot = 0;
        double w = 0.0;

        if (run > 0 && steadyRun (from, run, delays[i], size, mask, slot, w))
        {
            offset[i] = slot - n;
            weight[i] = splat (w);
        }
        else
        {
            run = 0;
        }

        stretchEnd[i] = n + run;
    };

    // Four samples at a time with every tap in order, each sum kept in a register;
    // the sums are chains of dependent adds, so a block runs four side by side to
    // overlap their latencies. A tap outside a stretch reads its block in general.
    for (int n = 0; n < groups; n += 16)
    {
        const int blockEnd = lesser (n + 16, groups);

        for (int i = 0; i < numTaps; ++i)
            if (stretchEnd[i] < blockEnd)
                findStretch (i, n);

        f64x4 sum[4] = { splat (0.0), splat (0.0), splat (0.0), splat (0.0) };
        const int count = (blockEnd - n) / 4;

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
                        const auto a = loadSlots (from + 4 * g);
                        const auto b = loadSlots (from + 4 * g + 1);
                        sum[g] += toDouble (gain[i] * toFloat (a + (b - a) * weight[i]));
                    }
                }
                else
                {
                    for (int g = 0; g < 4; ++g)
                    {
                        const auto now = toDouble ((splat (first + n + 4 * g) + laneIndex) & ringMask);
                        sum[g] += toDouble (gain[i] * readRing (ring, mask, behind (now, splat (delays[i]), ringSize)));
                    }
                }
            }
        }
        else
        {
            for (int i = 0; i < numTaps; ++i)
                for (int g = 0; g < count; ++g)
                {
                    f32x4 tap;

                    if (stretchEnd[i] >= blockEnd)
                    {
                        const double* from = ring + offset[i] + n + 4 * g;
                        const auto a = loadSlots (from);
                        const auto b = loadSlots (from + 1);
                        tap = toFloat (a + (b - a) * weight[i]);
                    }
                    else
                    {
                        const auto now = toDouble ((splat (first + n + 4 * g) + laneIndex) & ringMask);
                        tap = readRing (ring, mask, behind (now, splat (delays[i]), ringSize));
                    }

                    sum[g] += toDouble (gain[i] * tap);
                }
        }

        for (int g = 0; g < count; ++g)
        {
            const auto y = toFloat (sum[g]);
            __builtin_memcpy (output + n + 4 * g, &y, sizeof y);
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

//==============================================================================
static void readTap (const float* ring, int size, int mask, int first, double delay,
                     float* output, int numSamples) noexcept
{
    const auto ringSize = static_cast<double> (size);
    const auto ringMask = splat (mask);
    const int groups = numSamples & ~3;

    // Steady stretches as long as they go, found exactly; the four samples where one
    // ends are read in general.
    for (int n = 0; n < groups;)
    {
        const int from = (first + n) & mask;
        const int room = steadyRoom (from, delay, size, mask);
        const int run = room > 0 ? lesser (groups - n, room & ~3) : 0;
        int slot = 0;
        double weight = 0.0;

        if (run > 0 && steadyRun (from, run, delay, size, mask, slot, weight))
        {
            for (int i = 0; i < run; i += 4)
                storeSteady (&output[n + i], ring + slot + i, weight);

            n += run;
        }
        else
        {
            const auto now = toDouble ((splat (first + n) + laneIndex) & ringMask);
            const auto y = readRing (ring, mask, behind (now, splat (delay), ringSize));
            __builtin_memcpy (&output[n], &y, sizeof y);
            n += 4;
        }
    }

    for (int n = groups; n < numSamples; ++n)
        output[n] = readAt (ring, size, mask, (first + n) & mask, delay);
}
