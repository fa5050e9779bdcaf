// Ring access: interpolated reads of the power-of-two rings, lane by lane or in
// steady runs (neighbouring slots, one weight), as DelayLine reads them.
// Included inside the namespace of one instruction set's kernels.

/** The interpolated ring read of a register's positions r in [0, size), index
    j = trunc (r). Positions a sample apart usually read neighbouring slots: those
    load a register of slots at once; a run that is not consecutive or wraps reads
    slot by slot. */
template <typename Sample, typename V>
KVNB_INLINE typename Lanes<V>::Floats readRing (const Sample* ring, int mask, V r) noexcept
{
    using L = Lanes<V>;
    const auto whole = truncated (r);
    const auto first = static_cast<int> (whole[0]);
    V a, b;

    if (steps (whole, 1.0) && first + L::count <= mask)
    {
        a = L::load (ring + first);
        b = L::load (ring + first + 1);
    }
    else
    {
        const auto j = truncate (r);
        a = gather (ring, j & L::splat (mask));
        b = gather (ring, (j + 1) & L::splat (mask));
    }

    return toFloat (a + (b - a) * (r - whole));
}

/** r = position - delay, lifted by one ring length where it fell below zero. The
    compare's mask picks the length itself: a blend with zero would cost a step. */
KVNB_INLINE f64x4 behind (f64x4 position, f64x4 delay, double size) noexcept
{
    const auto r = position - delay;
   #if defined (__AVX2__)
    return r + (f64x4) _mm256_and_pd (_mm256_cmp_pd ((__m256d) r, _mm256_setzero_pd(), _CMP_LT_OQ), (__m256d) splat (size));
   #else
    return r + selectLess (r, splat (0.0), splat (size), splat (0.0));
   #endif
}

#if KVNB_DOUBLES_PER_REGISTER == 8
KVNB_INLINE f64x8 behind (f64x8 position, f64x8 delay, double size) noexcept
{
    const auto r = position - delay;
    const auto below = _mm512_cmp_pd_mask ((__m512d) r, _mm512_setzero_pd(), _CMP_LT_OQ);
    return r + (f64x8) _mm512_maskz_mov_pd (below, _mm512_set1_pd (size));
}
#endif

/** The read positions first + n, first + n + 1, ... of a register, masked into the ring. */
template <typename V>
KVNB_INLINE V positionsAt (int first, int n, int mask) noexcept
{
    using L = Lanes<V>;
    return toDouble ((L::splat (first + n) + L::numbers()) & L::splat (mask));
}

/** The scalar code's interpolated read d samples behind position: DelayLine's
    arithmetic spelled again here, as nothing of another header may be compiled
    for this instruction set. */
template <typename Sample>
KVNB_INLINE float readAt (const Sample* ring, int size, int mask, int position, double delay) noexcept
{
    double r = static_cast<double> (position) - delay;
    r += r < 0.0 ? static_cast<double> (size) : 0.0;

    const int j = static_cast<int> (r);
    const double a = ring[j & mask];
    const double b = ring[(j + 1) & mask];
    return static_cast<float> (a + (b - a) * (r - static_cast<double> (j)));
}

KVNB_INLINE int binade (double x) noexcept
{
    unsigned long long bits;
    __builtin_memcpy (&bits, &x, sizeof bits);
    return static_cast<int> (bits >> 52);
}

/** The power of two above a positive double, and the one at or below it. */
KVNB_INLINE double powerOfTwoAbove (double x) noexcept
{
    unsigned long long bits;
    __builtin_memcpy (&bits, &x, sizeof bits);
    bits = ((bits >> 52) + 1) << 52;
    __builtin_memcpy (&x, &bits, sizeof bits);
    return x;
}

KVNB_INLINE double powerOfTwoAtOrBelow (double x) noexcept
{
    unsigned long long bits;
    __builtin_memcpy (&bits, &x, sizeof bits);
    bits = (bits >> 52) << 52;
    __builtin_memcpy (&x, &bits, sizeof bits);
    return x;
}

/** A fixed delay read over positions first ... first + length - 1 is steady when
    the positions do not wrap, the read points neither wrap nor leave one binade,
    and neither does the difference before a read point is lifted by the ring
    length: then each point is exactly the first plus the sample count (both
    roundings shift with it), so every sample reads neighbouring slots with one
    and the same interpolation weight. */
KVNB_INLINE bool steadyRun (int first, int length, double delay, int size, int mask, int& slot, double& weight) noexcept
{
    if (first + length - 1 > mask)
        return false;

    const double q0 = static_cast<double> (first) - delay;
    const double q1 = static_cast<double> (first + length - 1) - delay;

    if (binade (q0) != binade (q1))   // the sign bit is part of it: no lift changes either
        return false;

    const double r0 = q0 + (q0 < 0.0 ? static_cast<double> (size) : 0.0);
    const double r1 = q1 + (q1 < 0.0 ? static_cast<double> (size) : 0.0);

    if (! (r0 > 0.0) || binade (r0) != binade (r1))
        return false;

    slot = static_cast<int> (r0);
    weight = r0 - static_cast<double> (slot);
    return slot + length <= mask;
}

/** A register of reads of a steady run from slot from on with one weight, stored;
    spelled out in register halves for two doubles a register, where the four-lane
    form would pass through memory. */
#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE void storeSteady (float* out, const float* from, double weight) noexcept
{
    const auto w = _mm_set1_pd (weight);
    const auto fa = _mm_loadu_ps (from), fb = _mm_loadu_ps (from + 1);
    const auto a0 = _mm_cvtps_pd (fa), a1 = _mm_cvtps_pd (_mm_movehl_ps (fa, fa));
    const auto b0 = _mm_cvtps_pd (fb), b1 = _mm_cvtps_pd (_mm_movehl_ps (fb, fb));
    const auto t0 = _mm_add_pd (a0, _mm_mul_pd (_mm_sub_pd (b0, a0), w));
    const auto t1 = _mm_add_pd (a1, _mm_mul_pd (_mm_sub_pd (b1, a1), w));
    _mm_storeu_ps (out, _mm_movelh_ps (_mm_cvtpd_ps (t0), _mm_cvtpd_ps (t1)));
}
#else
KVNB_INLINE void storeSteady (float* out, const float* from, double weight) noexcept
{
    using L = Lanes<Doubles>;
    const auto a = L::load (from);
    const auto b = L::load (from + 1);
    const auto y = toFloat (a + (b - a) * L::splat (weight));
    __builtin_memcpy (out, &y, sizeof y);
}
#endif

/** The smallest float at or above 1e-20: a float below 1e-20 in double is exactly
    one below this in float. */
KVNB_INLINE float floatFloor() noexcept
{
    float floor = static_cast<float> (1.0e-20);

    if (static_cast<double> (floor) < 1.0e-20)
    {
        unsigned bits;
        __builtin_memcpy (&bits, &floor, sizeof bits);
        ++bits;
        __builtin_memcpy (&floor, &bits, sizeof bits);
    }

    return floor;
}

/** How far a read at one delay from ring slot from stays steady (neighbouring
    slots, one weight), a little short of the nearest end: the read point changing
    binade, being lifted or wrapping, or the slots wrapping. Rounding near an end is
    left to steadyRun's exact check; 0 where the read point is not above zero. */
KVNB_INLINE int steadyRoom (int from, double delay, int size, int mask) noexcept
{
    const double q0 = static_cast<double> (from) - delay;
    const double r0 = q0 + (q0 < 0.0 ? static_cast<double> (size) : 0.0);

    if (! (r0 > 0.0))
        return 0;

    double room = lesser (static_cast<double> (mask - from), static_cast<double> (mask - 1) - r0);
    room = lesser (room, powerOfTwoAbove (r0) - r0);

    if (q0 < 0.0)
        room = lesser (room, -q0 - powerOfTwoAtOrBelow (-q0));

    return static_cast<int> (room) - 2;
}
