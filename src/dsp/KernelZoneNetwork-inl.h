// The zone network over a run: eight modulated lines, their damping and loop
// gains, the output taps and the Hadamard feedback, in chunks short enough that
// no read of a chunk sees that chunk's own writes. Each chunk takes four steps:
// the modulation phases, the line reads, the crossfade's reads (while one runs),
// then the damping and the sums, which write the lines.
// Included inside the namespace of one instruction set's kernels.

constexpr int networkLines = ZoneNetworkView::numLines;
constexpr int networkChunk = 128;

/** What a run may take for granted: its chunk limit and the settled cases that
    make steps of the scalar code no-ops. */
struct NetworkSetup
{
    int chunkLimit;         // samples a chunk takes at most
    bool phasesInRange;     // every phase stays in [0, 1): wrapping loses nothing
    bool delaysInside;      // every modulated delay stays in [1, size - 2]: no clamp
    double longest;         // the longest read, size - 2
    double ringSize;
};

KVNB_INLINE NetworkSetup setUp (const ZoneNetworkView& v, bool fading) noexcept
{
    constexpr int lines = networkLines;

    // A chunk shorter than the shortest modulated delay reads nothing its own
    // writes produce, so all its reads can run first, each line over time.
    double shortest = v.currentDelay[0] - v.lfoDepth[0];

    for (int k = 1; k < lines; ++k)
        shortest = v.currentDelay[k] - v.lfoDepth[k] < shortest ? v.currentDelay[k] - v.lfoDepth[k] : shortest;

    if (fading)
        for (int k = 0; k < lines; ++k)
            shortest = v.fadingDelay[k] - v.lfoDepth[k] < shortest ? v.fadingDelay[k] - v.lfoDepth[k] : shortest;

    NetworkSetup setup;
    setup.longest = static_cast<double> (v.size - 2);
    setup.ringSize = static_cast<double> (v.size);
    shortest = shortest < setup.longest ? shortest : setup.longest;
    setup.chunkLimit = lesser (networkChunk, static_cast<int> (shortest) - 3);

    // The margins dwarf any rounding.
    setup.phasesInRange = setup.delaysInside = true;

    for (int k = 0; k < lines; ++k)
    {
        setup.phasesInRange = setup.phasesInRange && v.lfoPhase[k] >= 0.0 && v.lfoPhase[k] < 1.0 && v.lfoIncrement[k] < 0.5;
        setup.delaysInside = setup.delaysInside && v.currentDelay[k] - 1.01 * v.lfoDepth[k] > 1.0
                                                && v.currentDelay[k] + 1.01 * v.lfoDepth[k] < setup.longest;
    }

    return setup;
}

/** A chunk's modulation phases and line reads, line by sample, with room for a
    last register of eight. */
struct NetworkChunk
{
    static constexpr int padding = 8;

    alignas (64) double phase[networkLines][networkChunk + padding];
    alignas (64) float tapped[networkLines][networkChunk + padding];
};

/** The loop's values as the damping and the sums hold them: the loop gains, the
    damping and its states (before their flush) for lines 0-3 and 4-7, the output
    taps widened, and each line's input sign as a sign bit. */
struct NetworkLoop
{
    f64x4 feedback[2], damp[2], state[2];
    double tapValue[4][networkLines];
    f64x4 signFlip[networkLines];
};

KVNB_INLINE NetworkLoop loopOf (const ZoneNetworkView& v) noexcept
{
    NetworkLoop loop;

    for (int h = 0; h < 2; ++h)
    {
        for (int k = 0; k < 4; ++k)
        {
            loop.feedback[h][k] = v.feedbackGain[4 * h + k];
            loop.state[h][k] = v.dampState[4 * h + k];
        }

        loop.damp[h] = splat (v.damping);
    }

    for (int o = 0; o < 4; ++o)
        for (int k = 0; k < networkLines; ++k)
            loop.tapValue[o][k] = static_cast<double> (v.outputTaps[o * networkLines + k]);

    // The input signs are +1 or -1, so a signed input is the input with its sign bit
    // flipped or kept: the product and its widening give exactly that.
    for (int r = 0; r < networkLines; ++r)
        loop.signFlip[r] = splat (v.inputSign[r] < 0.0f ? -0.0 : 0.0);

    return loop;
}

/** A gliding retune's loop gains of one half of the lines and its damping, for one
    sample of the run. */
KVNB_INLINE void glideAt (const ZoneNetworkView& v, int sample, int half, f64x4& feedback, f64x4& damp) noexcept
{
    __builtin_memcpy (&feedback, v.feedbackPath + 8 * sample + 4 * half, sizeof feedback);
    damp = splat (v.dampingPath[sample]);
}

//==============================================================================
/** The modulation phases of a chunk, advanced in the view; the rows are padded
    with zeros to a whole register. */
#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE void advancePhases (ZoneNetworkView& v, NetworkChunk& chunk, int length) noexcept
{
    constexpr int lines = networkLines;
    auto& phase = chunk.phase;

    // Eight independent recurrences side by side, so their latencies overlap.
    double ph[lines], increment[lines];

    for (int k = 0; k < lines; ++k)
    {
        ph[k] = v.lfoPhase[k];
        increment[k] = v.lfoIncrement[k];
    }

    for (int n = 0; n < length; ++n)
        for (int k = 0; k < lines; ++k)
        {
            phase[k][n] = ph[k];
            const double next = ph[k] + increment[k];
            ph[k] = next >= 1.0 ? next - 1.0 : next;
        }

    for (int k = 0; k < lines; ++k)
    {
        for (int n = length; n < ((length + NetworkChunk::padding - 1) & ~(NetworkChunk::padding - 1)); ++n)
            phase[k][n] = 0.0;

        v.lfoPhase[k] = ph[k];
    }
}
#elif KVNB_DOUBLES_PER_REGISTER == 8
KVNB_INLINE void advancePhases (ZoneNetworkView& v, NetworkChunk& chunk, int length) noexcept
{
    // The eight phases advance side by side with the lines as the lanes of one
    // register; each register of eight samples is turned into rows of one line.
    using L = Lanes<f64x8>;
    auto ph = L::load (v.lfoPhase);
    const auto increment = L::load (v.lfoIncrement);

    for (int n0 = 0; n0 < length; n0 += 8)
    {
        f64x8 samples[8], rows[8];

        for (int i = 0; i < 8; ++i)
        {
            if (n0 + i < length)
            {
                samples[i] = ph;
                const auto next = ph + increment;
                ph = selectLess (next, L::splat (1.0), next, next - L::splat (1.0));
            }
            else
            {
                samples[i] = L::splat (0.0);
            }
        }

        transpose (samples, rows);

       #pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
            __builtin_memcpy (&chunk.phase[k][n0], &rows[k], sizeof rows[k]);
    }

    __builtin_memcpy (v.lfoPhase, &ph, sizeof ph);
}
#else
KVNB_INLINE void advancePhases (ZoneNetworkView& v, NetworkChunk& chunk, int length) noexcept
{
    auto& phase = chunk.phase;

    // The eight phases advance side by side with the lines as lanes; each
    // group of four samples is turned into rows of one line on the way out.
    f64x4 ph[2], increment[2];

    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
        {
            ph[h][k] = v.lfoPhase[4 * h + k];
            increment[h][k] = v.lfoIncrement[4 * h + k];
        }

    for (int n0 = 0; n0 < length; n0 += 4)
        for (int h = 0; h < 2; ++h)
        {
            f64x4 samples[4], rows[4];

            for (int i = 0; i < 4; ++i)
            {
                if (n0 + i < length)
                {
                    samples[i] = ph[h];
                    const auto next = ph[h] + increment[h];
                    ph[h] = selectLess (next, splat (1.0), next, next - splat (1.0));
                }
                else
                {
                    samples[i] = splat (0.0);
                }
            }

            transpose (samples, rows);

           #pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                __builtin_memcpy (&phase[4 * h + k][n0], &rows[k], sizeof rows[k]);
        }

    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
            v.lfoPhase[4 * h + k] = ph[h][k];
}
#endif

//==============================================================================
/** Each line read over the chunk at its modulated delay. */
#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE void readLines (const ZoneNetworkView& v, const NetworkSetup& setup, NetworkChunk& chunk, int p0, int length) noexcept
{
    // Two samples a register: the four-lane version's steps in native halves, with
    // its shortcuts (the table window, positions that do not wrap, guessed slots).
    const bool unwrapped = p0 + length + 1 <= v.mask;
    const auto lanePosition = _mm_set_pd (1.0, 0.0);
    const auto zero = _mm_setzero_pd();
    const auto ringLength = _mm_set1_pd (setup.ringSize);
    const int mask = v.mask;

    for (int k = 0; k < networkLines; ++k)
    {
        const auto depth = _mm_set1_pd (v.lfoDepth[k]);
        const auto current = _mm_set1_pd (v.currentDelay[k]);
        const auto longestDelay = _mm_set1_pd (setup.longest);
        const float* ring = v.lines[k];
        const float* sine = v.sine;

        const int stepFirst = static_cast<int> (chunk.phase[k][0] * 1024.0);
        const int stepLast = static_cast<int> (chunk.phase[k][length - 1] * 1024.0);
        const bool tableWindow = setup.phasesInRange && stepLast >= stepFirst && stepLast - stepFirst <= 1;
        const auto windowStep = _mm_set1_pd (static_cast<double> (stepFirst));
        const auto sine0 = _mm_set1_pd (static_cast<double> (sine[stepFirst & 1023]));
        const auto sine1 = _mm_set1_pd (static_cast<double> (sine[(stepFirst + 1) & 1023]));
        const auto sine2 = _mm_set1_pd (static_cast<double> (sine[(stepFirst + 2) & 1023]));
        const auto rise0 = _mm_sub_pd (sine1, sine0), rise1 = _mm_sub_pd (sine2, sine1);

        int slotGuess = static_cast<int> (static_cast<double> (p0) - v.currentDelay[k]) - 1;
        const auto reach = setup.delaysInside ? v.currentDelay[k] + 1.01 * v.lfoDepth[k] : setup.longest;
        const bool lifts = ! unwrapped || static_cast<double> (p0) <= reach + 1.0;
        auto runningPosition = _mm_add_pd (_mm_set1_pd (static_cast<double> (p0)), lanePosition);
        auto guessedSlots = _mm_add_pd (_mm_set1_pd (static_cast<double> (slotGuess)), lanePosition);

        for (int n = 0; n < length; n += 2)
        {
            auto ph = _mm_load_pd (&chunk.phase[k][n]);

            if (! setup.phasesInRange)
                ph = _mm_sub_pd (ph, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (ph)));

            const auto p = _mm_mul_pd (ph, _mm_set1_pd (1024.0));
            const auto i = _mm_cvttpd_epi32 (p);
            const auto step = _mm_cvtepi32_pd (i);
            __m128d s0, rise;

            if (tableWindow)
            {
                const auto inFirstStep = _mm_cmpeq_pd (step, windowStep);
                s0 = _mm_or_pd (_mm_and_pd (inFirstStep, sine0), _mm_andnot_pd (inFirstStep, sine1));
                rise = _mm_or_pd (_mm_and_pd (inFirstStep, rise0), _mm_andnot_pd (inFirstStep, rise1));
            }
            else
            {
                const int i0 = _mm_cvtsi128_si32 (i), i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1));
                s0 = _mm_set_pd (sine[i1 & 1023], sine[i0 & 1023]);
                rise = _mm_sub_pd (_mm_set_pd (sine[(i1 + 1) & 1023], sine[(i0 + 1) & 1023]), s0);
            }

            const auto fraction = _mm_sub_pd (p, step);
            const auto modulation = _mm_cvtps_pd (_mm_cvtpd_ps (_mm_add_pd (s0, _mm_mul_pd (fraction, rise))));

            auto delay = _mm_add_pd (_mm_mul_pd (modulation, depth), current);

            if (! setup.delaysInside)
                delay = _mm_max_pd (_mm_set1_pd (1.0), _mm_min_pd (longestDelay, delay));

            const auto position = unwrapped ? runningPosition
                                            : _mm_cvtepi32_pd (_mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (p0 + n), _mm_set_epi32 (0, 0, 1, 0)),
                                                                              _mm_set1_epi32 (mask)));
            runningPosition = _mm_add_pd (runningPosition, _mm_set1_pd (2.0));

            auto r = _mm_sub_pd (position, delay);

            if (lifts)
                r = _mm_add_pd (r, _mm_and_pd (_mm_cmplt_pd (r, zero), ringLength));

            const auto j = _mm_cvttpd_epi32 (r);
            const auto whole = _mm_cvtepi32_pd (j);
            const int guess = slotGuess + n;
            __m128d a, b;

            if (guess >= 0 && guess + 2 <= mask && _mm_movemask_pd (_mm_cmpeq_pd (whole, guessedSlots)) == 3)
            {
                a = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (ring + guess))));
                b = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (ring + guess + 1))));
            }
            else
            {
                const int j0 = _mm_cvtsi128_si32 (j), j1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (j, 1));
                a = _mm_set_pd (ring[j1 & mask], ring[j0 & mask]);
                b = _mm_set_pd (ring[(j1 + 1) & mask], ring[(j0 + 1) & mask]);
                slotGuess = j1 - (n + 1);
                guessedSlots = _mm_add_pd (_mm_set1_pd (static_cast<double> (j1 - 1)), lanePosition);
            }

            guessedSlots = _mm_add_pd (guessedSlots, _mm_set1_pd (2.0));
            const auto tap = _mm_cvtpd_ps (_mm_add_pd (a, _mm_mul_pd (_mm_sub_pd (b, a), _mm_sub_pd (r, whole))));
            _mm_storel_pi (reinterpret_cast<__m64*> (&chunk.tapped[k][n]), tap);
        }
    }
}
#else
/** One line's reads over a chunk: its delays, the table window of its modulation
    and the slots its reads are guessed to take, in registers of V. */
template <typename V>
struct LineRead
{
    const float* ring;
    V depth, current;
    bool tableWindow;       // the chunk's modulation stays within two table steps
    bool lifts;             // a read may fall below the ring's start and be lifted
    V windowStep, sine0, sine1, rise0, rise1;
    int slotGuess;
    V guessedSlots;
};

template <typename V>
KVNB_INLINE LineRead<V> lineReadOf (const ZoneNetworkView& v, const NetworkSetup& setup, const NetworkChunk& chunk,
                                    int k, int p0, int length, bool unwrapped) noexcept
{
    using L = Lanes<V>;
    LineRead<V> line;
    line.ring = v.lines[k];
    line.depth = L::splat (v.lfoDepth[k]);
    line.current = L::splat (v.currentDelay[k]);

    // Over a chunk the modulation crosses at most one table step, so two
    // neighbouring pairs of table values serve every sample without a lookup.
    const int stepFirst = static_cast<int> (chunk.phase[k][0] * 1024.0);
    const int stepLast = static_cast<int> (chunk.phase[k][length - 1] * 1024.0);
    line.tableWindow = setup.phasesInRange && stepLast >= stepFirst && stepLast - stepFirst <= 1;
    line.windowStep = L::splat (static_cast<double> (stepFirst));
    line.sine0 = L::splat (static_cast<double> (v.sine[stepFirst & 1023]));
    line.sine1 = L::splat (static_cast<double> (v.sine[(stepFirst + 1) & 1023]));
    const auto sine2 = L::splat (static_cast<double> (v.sine[(stepFirst + 2) & 1023]));
    line.rise0 = line.sine1 - line.sine0;
    line.rise1 = sine2 - line.sine1;

    // The slots the reads will take, guessed ahead from the first sample, so the
    // loads need not wait for each delay; every guess is checked as it is used.
    line.slotGuess = static_cast<int> (static_cast<double> (p0) - v.currentDelay[k]) - 1;
    line.guessedSlots = toDouble (L::splat (line.slotGuess) + L::numbers());

    // Past the longest delay the line can reach, no read falls below the ring's start.
    const auto reach = setup.delaysInside ? v.currentDelay[k] + 1.01 * v.lfoDepth[k] : setup.longest;
    line.lifts = ! unwrapped || static_cast<double> (p0) <= reach + 1.0;
    return line;
}

/** The shortcuts a line's reads take over a chunk: the common cases, every
    shortcut at once, get loops of their own with none of the tests inside. */
enum class LineCase
{
    general,
    settled,       // the table window, phases and delays in range, no wrap, no read lifted
    allLifted      // the same, but every read lifted by the ring length
};

/** One line's reads over the chunk, a register of samples at a time. */
template <LineCase lineCase, typename V>
KVNB_INLINE void readLine (const ZoneNetworkView& v, const NetworkSetup& setup, LineRead<V>& line, NetworkChunk& chunk,
                           int k, int p0, int length, bool unwrapped) noexcept
{
    using L = Lanes<V>;
    constexpr int lanes = L::count;
    constexpr bool settled = lineCase != LineCase::general;
    const bool inRange = settled || setup.phasesInRange, window = settled || line.tableWindow;
    const bool inside = settled || setup.delaysInside, straight = settled || unwrapped;
    const bool lifted = ! settled && line.lifts;
    const auto lanePosition = toDouble (L::numbers());
    auto runningPosition = L::splat (static_cast<double> (p0)) + lanePosition;

    for (int n = 0; n < length; n += lanes)
    {
        const auto ph = L::load (&chunk.phase[k][n]);
        const auto p = (inRange ? ph : ph - truncated (ph)) * L::splat (1024.0);
        const auto step = truncated (p);
        V s0, rise;

        if (window)
        {
            s0 = selectEqual (step, line.windowStep, line.sine0, line.sine1);
            rise = selectEqual (step, line.windowStep, line.rise0, line.rise1);
        }
        else if (steps (step, 0.0))
        {
            const auto i = static_cast<int> (step[0]);
            s0 = L::splat (static_cast<double> (v.sine[i & 1023]));
            rise = L::splat (static_cast<double> (v.sine[(i + 1) & 1023])) - s0;
        }
        else
        {
            const auto i = truncate (p);
            s0 = gather (v.sine, i & L::splat (1023));
            rise = gather (v.sine, (i + 1) & L::splat (1023)) - s0;
        }

        const auto modulation = toFloat (s0 + (p - step) * rise);

        const auto m = toDouble (modulation) * line.depth + line.current;
        const auto delay = inside ? m : maxOf (minOf (m, L::splat (setup.longest)), L::splat (1.0));

        const auto position = straight ? runningPosition : positionsAt<V> (p0, n, v.mask);
        const auto r = lineCase == LineCase::allLifted ? (position - delay) + L::splat (setup.ringSize)
                                                       : (lifted ? behind (position, delay, setup.ringSize) : position - delay);
        runningPosition += L::splat (static_cast<double> (lanes));
        const auto whole = truncated (r);
        const int guess = line.slotGuess + n;
        typename L::Floats tap;

        if (guess >= 0 && guess + lanes <= v.mask)
        {
            const auto a = L::load (line.ring + guess);
            const auto b = L::load (line.ring + guess + 1);

            if (allEqual (whole, line.guessedSlots))
            {
                tap = toFloat (a + (b - a) * (r - whole));
            }
            else
            {
                tap = readRing (line.ring, v.mask, r);
                line.slotGuess = static_cast<int> (whole[lanes - 1]) - (n + lanes - 1);
                line.guessedSlots = L::splat (whole[lanes - 1] - static_cast<double> (lanes - 1)) + lanePosition;
            }
        }
        else
        {
            tap = readRing (line.ring, v.mask, r);
            line.slotGuess = static_cast<int> (whole[lanes - 1]) - (n + lanes - 1);
            line.guessedSlots = L::splat (whole[lanes - 1] - static_cast<double> (lanes - 1)) + lanePosition;
        }

        line.guessedSlots += L::splat (static_cast<double> (lanes));

        __builtin_memcpy (&chunk.tapped[k][n], &tap, sizeof tap);
    }
}

KVNB_INLINE void readLines (const ZoneNetworkView& v, const NetworkSetup& setup, NetworkChunk& chunk, int p0, int length) noexcept
{
    // Positions that do not wrap within the chunk (with its rounding to a register).
    const bool unwrapped = p0 + length + Lanes<Doubles>::count - 1 <= v.mask;

    for (int k = 0; k < networkLines; ++k)
    {
        auto line = lineReadOf<Doubles> (v, setup, chunk, k, p0, length, unwrapped);

        const bool settled = line.tableWindow && setup.phasesInRange && setup.delaysInside && unwrapped;

        // Until the write position passes the shortest delay the line reaches, every
        // read falls below the ring's start.
        const auto lastPosition = static_cast<double> (p0 + length + Lanes<Doubles>::count - 1);
        const bool allLifted = lastPosition + 1.0 < v.currentDelay[k] - 1.01 * v.lfoDepth[k];

        if (settled && ! line.lifts)
            readLine<LineCase::settled> (v, setup, line, chunk, k, p0, length, unwrapped);
        else if (settled && allLifted)
            readLine<LineCase::allLifted> (v, setup, line, chunk, k, p0, length, unwrapped);
        else
            readLine<LineCase::general> (v, setup, line, chunk, k, p0, length, unwrapped);
    }
}
#endif

/** While new lengths crossfade in: each line read again at the length the crossfade
    leaves, and the two reads mixed by the sample's weight. */
KVNB_INLINE void fadeReads (const ZoneNetworkView& v, const NetworkSetup& setup, NetworkChunk& chunk, int p0, int start, int length) noexcept
{
    // The lengths a crossfade leaves, read as the sample code reads them (a
    // crossfade lasts 20 ms: no shortcuts), then mixed with the new reads.
    for (int k = 0; k < networkLines; ++k)
    {
        const auto depth = splat (v.lfoDepth[k]);
        const auto faded = splat (v.fadingDelay[k]);
        const float* ring = v.lines[k];

        for (int n = 0; n < length; n += 4)
        {
            f64x4 ph4, weight;
            f32x4 now;
            __builtin_memcpy (&ph4, &chunk.phase[k][n], sizeof ph4);
            __builtin_memcpy (&weight, v.fadeWeight + start + n, sizeof weight);
            __builtin_memcpy (&now, &chunk.tapped[k][n], sizeof now);

            const auto p = (ph4 - truncated (ph4)) * splat (1024.0);
            const auto step = truncated (p);
            const auto i = truncate (p);
            const auto s0 = gather (v.sine, i & splat (1023));
            const auto rise = gather (v.sine, (i + 1) & splat (1023)) - s0;
            const auto modulation = toFloat (s0 + (p - step) * rise);

            const auto delay = maxOf (minOf (toDouble (modulation) * depth + faded, splat (setup.longest)), splat (1.0));
            const auto position = toDouble ((splat (p0 + n) + laneIndex) & splat (v.mask));
            const auto old = readRing (ring, v.mask, behind (position, delay, setup.ringSize));

            const auto mixed = toFloat (toDouble (old) * (splat (1.0) - weight) + toDouble (now) * weight);
            __builtin_memcpy (&chunk.tapped[k][n], &mixed, sizeof mixed);
        }
    }
}

//==============================================================================
/** Four samples of the reads from sample n0 on, as rows of one sample: lines 0-3
    in rows[0], lines 4-7 in rows[1]. */
KVNB_INLINE void readRowsAt (const NetworkChunk& chunk, int n0, f32x4 (&rows)[2][4]) noexcept
{
    for (int h = 0; h < 2; ++h)
    {
        f32x4 row[4];

        for (int i = 0; i < 4; ++i)
            __builtin_memcpy (&row[i], &chunk.tapped[4 * h + i][n0], sizeof row[i]);

        transpose (row, rows[h]);
    }
}

/** The damping's next state before its flush, from the last one before its flush
    (raw): with raw flushed to 0 the step is 0 + t * damp, otherwise raw + (t - raw)
    * damp, and the choice between them waits on no flush. The long chain of steps
    from sample to sample is one operation shorter than flushing first. */
template <typename V>
KVNB_INLINE V dampStep (V raw, V t, V damp) noexcept
{
    using L = Lanes<V>;
    return selectLess (absOf (raw), L::splat (1.0e-24), L::splat (0.0) + t * damp, raw + (t - raw) * damp);
}

/** One sample of half of the lines through the damping and the loop gain; the
    loop keeps the damping's states before their flush. */
template <bool gliding>
KVNB_INLINE f64x4 dampSample (const ZoneNetworkView& v, NetworkLoop& loop, int sample, int h, f32x4 read) noexcept
{
    if constexpr (gliding)
        glideAt (v, sample, h, loop.feedback[h], loop.damp[h]);

    loop.state[h] = dampStep (loop.state[h], toDouble (read), loop.damp[h]);
    return flush (loop.state[h], 1.0e-24) * loop.feedback[h];
}

/** The sign of each lane flipped where the line's input sign is negative. */
KVNB_INLINE f64x4 signed_ (f64x4 x, f64x4 flip) noexcept     { return (f64x4) ((i64x4) x ^ (i64x4) flip); }
KVNB_INLINE f64x2 signed_ (f64x2 x, f64x4 flip) noexcept
{
    return (f64x2) ((i64x2) x ^ (i64x2) __builtin_shufflevector (flip, flip, 0, 1));
}

#if KVNB_DOUBLES_PER_REGISTER == 8
KVNB_INLINE f64x8 signed_ (f64x8 x, f64x4 flip) noexcept
{
    return (f64x8) ((i64x8) x ^ (i64x8) __builtin_shufflevector (flip, flip, 0, 1, 2, 3, 0, 1, 2, 3));
}
#endif

/** Stores the first count lanes. */
template <typename Floats>
KVNB_INLINE void storeFloats (float* to, Floats values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        to[i] = values[i];
}

/** The sums of one group of samples, held as the lanes of V (two or four samples,
    count of them in use): y[k] is the group's output of line k. The output taps
    and the Hadamard rows, then the lines' writes; a Hadamard sign is an add or a
    subtract of a whole row, and every feed and line is stored as one row. */
template <typename V>
KVNB_INLINE void sumGroup (ZoneNetworkView& v, const NetworkLoop& loop, const V* y, const float* input,
                           float* const* outputs, int numOutputs, int p0, int start, int n0, int count) noexcept
{
    using Floats = decltype (narrow (V {}));
    constexpr int lines = networkLines;
    constexpr int lanes = static_cast<int> (sizeof (V) / sizeof (double));
    constexpr double inverseSqrtEight = 0.35355339059327373;
    const auto writeFloor = floatFloor();
    const V zero = {};

    for (int o = 0; o < numOutputs; ++o)
    {
        auto out = zero;

       #pragma GCC unroll 8
        for (int k = 0; k < lines; ++k)
            out += loop.tapValue[o][k] * y[k];

        const auto feed = narrow (out * v.outputGain);

        if (count == lanes)
            __builtin_memcpy (outputs[o] + start + n0, &feed, sizeof (float) * lanes);
        else
            storeFloats (outputs[o] + start + n0, feed, count);
    }

    // Rows r and r + 4 share their sums over the first four lines.
    V firstHalf[4];

   #pragma GCC unroll 4
    for (int r = 0; r < 4; ++r)
    {
        auto s = zero + y[0];

       #pragma GCC unroll 4
        for (int k = 1; k < 4; ++k)
            s = hadamardNegative (k, r) ? s - y[k] : s + y[k];

        firstHalf[r] = s;
    }

    Floats x = {};

    for (int i = 0; i < count; ++i)
        x[i] = input[start + n0 + i];

    const bool wholeRow = count == lanes && p0 + n0 + lanes - 1 <= v.mask;
    const auto wideInput = widenLike (zero, x);

   #pragma GCC unroll 8
    for (int r = 0; r < lines; ++r)
    {
        auto s = firstHalf[r & 3];

       #pragma GCC unroll 4
        for (int k = 4; k < lines; ++k)
            s = hadamardNegative (k, r) ? s - y[k] : s + y[k];

        const auto w = flushFloats (narrow (signed_ (wideInput, loop.signFlip[r]) + s * inverseSqrtEight), writeFloor);

        if (wholeRow)
            __builtin_memcpy (v.lines[r] + p0 + n0, &w, sizeof (float) * lanes);
        else
            for (int i = 0; i < count; ++i)
                v.lines[r][(p0 + n0 + i) & v.mask] = w[i];
    }
}

/** The damping and loop gains of the chunk's reads, per sample with the lines as
    lanes, then the sums with the samples as lanes. */
#if KVNB_DOUBLES_PER_REGISTER == 2
template <bool gliding>
KVNB_INLINE void dampAndSum (ZoneNetworkView& v, NetworkLoop& loop, const NetworkChunk& chunk, const float* input,
                             float* const* outputs, int numOutputs, int p0, int start, int length) noexcept
{
    // Two samples at a time, each group's sums straight after its damping.
    f32x4 tappedRows[2][4];

    for (int n0 = 0; n0 < length; n0 += 2)
    {
        const int count = lesser (2, length - n0);

        if ((n0 & 3) == 0)
            readRowsAt (chunk, n0, tappedRows);

        __m128d pairs[2][4];   // per sample, lines 2q and 2q + 1

        for (int i = 0; i < 2; ++i)
            for (int h = 0; h < 2; ++h)
            {
                const auto out = i < count ? dampSample<gliding> (v, loop, start + n0 + i, h, tappedRows[h][(n0 & 3) + i])
                                           : splat (0.0);
                pairs[i][2 * h] = (__m128d) lowHalf (out);
                pairs[i][2 * h + 1] = (__m128d) highHalf (out);
            }

        f64x2 y[networkLines];   // two samples of each line's output

        for (int q = 0; q < 4; ++q)
        {
            y[2 * q] = (f64x2) _mm_unpacklo_pd (pairs[0][q], pairs[1][q]);
            y[2 * q + 1] = (f64x2) _mm_unpackhi_pd (pairs[0][q], pairs[1][q]);
        }

        sumGroup (v, loop, y, input, outputs, numOutputs, p0, start, n0, count);
    }
}
#elif KVNB_DOUBLES_PER_REGISTER == 8
template <bool gliding>
KVNB_INLINE void dampAndSum (ZoneNetworkView& v, NetworkLoop& loop, const NetworkChunk& chunk, const float* input,
                             float* const* outputs, int numOutputs, int p0, int start, int length) noexcept
{
    // The eight lines as the lanes of one register through the damping, a sample at a
    // time; then the sums with eight samples as the lanes.
    using L = Lanes<f64x8>;
    const auto join = [] (const f64x4* halves) noexcept { return __builtin_shufflevector (halves[0], halves[1], 0, 1, 2, 3, 4, 5, 6, 7); };
    auto feedback = join (loop.feedback), damp = join (loop.damp), state = join (loop.state);
    f64x8 damped[networkChunk / 8 + 1][networkLines];   // eight samples of each line's output

    for (int n0 = 0; n0 < length; n0 += 8)
    {
        const int count = lesser (8, length - n0);
        f32x8 rows[8], reads[8];

        for (int k = 0; k < 8; ++k)
            __builtin_memcpy (&rows[k], &chunk.tapped[k][n0], sizeof rows[k]);

        transpose (rows, reads);
        f64x8 ySamples[8];

        for (int i = 0; i < 8; ++i)
        {
            if (i < count)
            {
                if constexpr (gliding)
                {
                    feedback = L::load (v.feedbackPath + 8 * (start + n0 + i));
                    damp = L::splat (v.dampingPath[start + n0 + i]);
                }

                state = dampStep (state, toDouble (reads[i]), damp);
                ySamples[i] = flush (state, 1.0e-24) * feedback;
            }
            else
            {
                ySamples[i] = L::splat (0.0);
            }
        }

        transpose (ySamples, damped[n0 / 8]);
    }

    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
        {
            loop.feedback[h][k] = feedback[4 * h + k];
            loop.damp[h][k] = damp[4 * h + k];
            loop.state[h][k] = state[4 * h + k];
        }

    // The sums need no state from one register of samples to the next, so they run
    // apart from the damping's long chain of dependent steps.
    for (int n0 = 0; n0 < length; n0 += 8)
        sumGroup (v, loop, damped[n0 / 8], input, outputs, numOutputs, p0, start, n0, lesser (8, length - n0));
}
#else
template <bool gliding>
KVNB_INLINE void dampAndSum (ZoneNetworkView& v, NetworkLoop& loop, const NetworkChunk& chunk, const float* input,
                             float* const* outputs, int numOutputs, int p0, int start, int length) noexcept
{
    f64x4 damped[networkChunk / 4 + 1][networkLines];   // four samples of each line's output

    for (int n0 = 0; n0 < length; n0 += 4)
    {
        const int count = lesser (4, length - n0);
        f32x4 tappedRows[2][4];
        readRowsAt (chunk, n0, tappedRows);

        f64x4 ySamples[2][4];

        for (int i = 0; i < 4; ++i)
            for (int h = 0; h < 2; ++h)
                ySamples[h][i] = i < count ? dampSample<gliding> (v, loop, start + n0 + i, h, tappedRows[h][i]) : splat (0.0);

        transpose (ySamples[0], damped[n0 / 4]);
        transpose (ySamples[1], damped[n0 / 4] + 4);
    }

    // The sums need no state from one group of samples to the next, so they run
    // apart from the damping's long chain of dependent steps.
    for (int n0 = 0; n0 < length; n0 += 4)
        sumGroup (v, loop, damped[n0 / 4], input, outputs, numOutputs, p0, start, n0, lesser (4, length - n0));
}
#endif

//==============================================================================
template <bool gliding, bool fading>
static void zoneNetworkRun (ZoneNetworkView& v, const float* input, float* const* outputs,
                            int numOutputs, int numSamples) noexcept
{
    const auto setup = setUp (v, fading);
    auto loop = loopOf (v);
    NetworkChunk chunk;

    for (int start = 0; start < numSamples;)
    {
        const int length = setup.chunkLimit < 1 ? 1 : lesser (numSamples - start, setup.chunkLimit);
        const int p0 = v.position;

        advancePhases (v, chunk, length);
        readLines (v, setup, chunk, p0, length);

        if constexpr (fading)
            fadeReads (v, setup, chunk, p0, start, length);

        dampAndSum<gliding> (v, loop, chunk, input, outputs, numOutputs, p0, start, length);
        v.position = (p0 + length) & v.mask;
        start += length;
    }

    for (int h = 0; h < 2; ++h)
    {
        const auto state = flush (loop.state[h], 1.0e-24);

        for (int k = 0; k < 4; ++k)
            v.dampState[4 * h + k] = state[k];
    }
}

static void zoneNetwork (ZoneNetworkView& v, const float* input, float* const* outputs,
                         int numOutputs, int numSamples) noexcept
{
    if (v.feedbackPath == nullptr || v.dampingPath == nullptr)
        zoneNetworkRun<false, false> (v, input, outputs, numOutputs, numSamples);
    else if (v.fadingDelay == nullptr || v.fadeWeight == nullptr)
        zoneNetworkRun<true, false> (v, input, outputs, numOutputs, numSamples);
    else
        zoneNetworkRun<true, true> (v, input, outputs, numOutputs, numSamples);
}
