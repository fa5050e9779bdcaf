// The kernel bodies, compiled once per instruction set: the including file names
// the namespace (KVNB_SIMD_NAMESPACE) and its compiler flags choose the width the
// four-lane vectors below map to. Nothing from another header is inlined here, so
// no code built for a wider instruction set can leak into the rest of the program.
//
// Each lane repeats the scalar code's operations in its order: a + b, a * b and the
// conversions round the same in a lane as in a scalar register, and -ffp-contract=off
// keeps every multiply and add apart.

#include "SimdKernels.h"

#include <type_traits>

#if defined (__SSE2__)
 #include <immintrin.h>   // intrinsics only: always inlined, never emitted as functions of their own
#endif

// Four-lane values only pass between functions that are inlined into one kernel,
// so the calling convention of a wider build never meets a narrower one.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kvnb::KVNB_SIMD_NAMESPACE
{

typedef double f64x4 __attribute__ ((vector_size (32)));
typedef long long i64x4 __attribute__ ((vector_size (32)));
typedef float f32x4 __attribute__ ((vector_size (16)));
typedef int i32x4 __attribute__ ((vector_size (16)));
typedef long long i64x2 __attribute__ ((vector_size (16)));

#define KVNB_INLINE static inline __attribute__ ((always_inline))

KVNB_INLINE f64x4 splat (double x) noexcept          { return f64x4 { x, x, x, x }; }
KVNB_INLINE i32x4 splat (int x) noexcept             { return i32x4 { x, x, x, x }; }
// The conversions, spelled out where the compiler's own lowering of a four-lane
// conversion goes through memory.
#if defined (__AVX2__)
KVNB_INLINE i32x4 truncate (f64x4 x) noexcept        { return (i32x4) _mm256_cvttpd_epi32 ((__m256d) x); }
KVNB_INLINE f64x4 toDouble (i32x4 x) noexcept        { return (f64x4) _mm256_cvtepi32_pd ((__m128i) x); }
KVNB_INLINE f64x4 toDouble (f32x4 x) noexcept        { return (f64x4) _mm256_cvtps_pd ((__m128) x); }
KVNB_INLINE f32x4 toFloat (f64x4 x) noexcept         { return (f32x4) _mm256_cvtpd_ps ((__m256d) x); }
#elif defined (__SSE2__)
typedef double f64x2 __attribute__ ((vector_size (16)));

KVNB_INLINE f64x2 lowHalf (f64x4 x) noexcept         { return __builtin_shufflevector (x, x, 0, 1); }
KVNB_INLINE f64x2 highHalf (f64x4 x) noexcept        { return __builtin_shufflevector (x, x, 2, 3); }
KVNB_INLINE f64x4 join (__m128d a, __m128d b) noexcept   { return __builtin_shufflevector ((f64x2) a, (f64x2) b, 0, 1, 2, 3); }

KVNB_INLINE i32x4 truncate (f64x4 x) noexcept
{
    return (i32x4) _mm_unpacklo_epi64 (_mm_cvttpd_epi32 ((__m128d) lowHalf (x)), _mm_cvttpd_epi32 ((__m128d) highHalf (x)));
}

KVNB_INLINE f64x4 toDouble (i32x4 x) noexcept
{
    return join (_mm_cvtepi32_pd ((__m128i) x), _mm_cvtepi32_pd (_mm_shuffle_epi32 ((__m128i) x, 0xEE)));
}

KVNB_INLINE f64x4 toDouble (f32x4 x) noexcept
{
    return join (_mm_cvtps_pd ((__m128) x), _mm_cvtps_pd (_mm_movehl_ps ((__m128) x, (__m128) x)));
}

KVNB_INLINE f32x4 toFloat (f64x4 x) noexcept
{
    return (f32x4) _mm_movelh_ps (_mm_cvtpd_ps ((__m128d) lowHalf (x)), _mm_cvtpd_ps ((__m128d) highHalf (x)));
}
#else
KVNB_INLINE i32x4 truncate (f64x4 x) noexcept        { return __builtin_convertvector (x, i32x4); }
KVNB_INLINE f64x4 toDouble (i32x4 x) noexcept        { return __builtin_convertvector (x, f64x4); }
KVNB_INLINE f64x4 toDouble (f32x4 x) noexcept        { return __builtin_convertvector (x, f64x4); }
KVNB_INLINE f32x4 toFloat (f64x4 x) noexcept         { return __builtin_convertvector (x, f32x4); }
#endif

/** a < b ? ifLess : otherwise, lane by lane (false for NaN, as in scalar code). With
    four lanes a register the plain form compiles to one compare and one blend, where
    the blend intrinsic would add a sign test of the mask. */
KVNB_INLINE f64x4 selectLess (f64x4 a, f64x4 b, f64x4 ifLess, f64x4 otherwise) noexcept
{
   #if defined (__SSE2__) && ! defined (__AVX2__)
    const auto low = _mm_cmplt_pd ((__m128d) lowHalf (a), (__m128d) lowHalf (b));
    const auto high = _mm_cmplt_pd ((__m128d) highHalf (a), (__m128d) highHalf (b));
    return join (_mm_or_pd (_mm_and_pd (low, (__m128d) lowHalf (ifLess)), _mm_andnot_pd (low, (__m128d) lowHalf (otherwise))),
                 _mm_or_pd (_mm_and_pd (high, (__m128d) highHalf (ifLess)), _mm_andnot_pd (high, (__m128d) highHalf (otherwise))));
   #else
    return a < b ? ifLess : otherwise;
   #endif
}

/** a == b ? ifEqual : otherwise, lane by lane. */
KVNB_INLINE f64x4 selectEqual (f64x4 a, f64x4 b, f64x4 ifEqual, f64x4 otherwise) noexcept
{
   #if defined (__SSE2__) && ! defined (__AVX2__)
    const auto low = _mm_cmpeq_pd ((__m128d) lowHalf (a), (__m128d) lowHalf (b));
    const auto high = _mm_cmpeq_pd ((__m128d) highHalf (a), (__m128d) highHalf (b));
    return join (_mm_or_pd (_mm_and_pd (low, (__m128d) lowHalf (ifEqual)), _mm_andnot_pd (low, (__m128d) lowHalf (otherwise))),
                 _mm_or_pd (_mm_and_pd (high, (__m128d) highHalf (ifEqual)), _mm_andnot_pd (high, (__m128d) highHalf (otherwise))));
   #else
    return a == b ? ifEqual : otherwise;
   #endif
}

/** std::min (a, b) and std::max (a, b) lane by lane, with their choice on ties. */
KVNB_INLINE f64x4 minOf (f64x4 a, f64x4 b) noexcept  { return selectLess (b, a, b, a); }
KVNB_INLINE f64x4 maxOf (f64x4 a, f64x4 b) noexcept  { return selectLess (a, b, b, a); }

KVNB_INLINE f64x4 absOf (f64x4 x) noexcept
{
    return (f64x4) ((i64x4) x & static_cast<long long> (0x7fffffffffffffffull));
}

/** |x| < limit ? 0 : x, lane by lane. */
KVNB_INLINE f64x4 flush (f64x4 x, double limit) noexcept
{
   #if defined (__AVX2__)
    return (f64x4) _mm256_andnot_pd (_mm256_cmp_pd ((__m256d) absOf (x), _mm256_set1_pd (limit), _CMP_LT_OQ), (__m256d) x);
   #else
    return selectLess (absOf (x), splat (limit), splat (0.0), x);
   #endif
}

/** |x| < limit ? 0 : x for a float, compared in double as the scalar code does. */
KVNB_INLINE float flush (float x, double limit) noexcept
{
    const auto d = static_cast<double> (x);
    return d < limit && d > -limit ? 0.0f : x;
}

/** |x| < floor ? 0 : x, lane by lane in float. */
KVNB_INLINE f32x4 flushFloats (f32x4 x, float floor) noexcept
{
    const auto magnitude = (f32x4) ((i32x4) x & 0x7fffffff);
    const auto below = magnitude < f32x4 { floor, floor, floor, floor };
    return (f32x4) ((i32x4) x & ~below);
}

KVNB_INLINE f64x4 gather (const float* base, i32x4 index) noexcept
{
   #if defined (__AVX2__)
    return toDouble ((f32x4) _mm_i32gather_ps (base, (__m128i) index, 4));
   #endif
    return f64x4 { static_cast<double> (base[index[0]]), static_cast<double> (base[index[1]]),
                   static_cast<double> (base[index[2]]), static_cast<double> (base[index[3]]) };
}

// GCC's double gather starts from a register its header leaves undefined on purpose,
// which its own check for uninitialised use then reports wherever the gather is inlined.
#if ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KVNB_INLINE f64x4 gather (const double* base, i32x4 index) noexcept
{
   #if defined (__AVX2__)
    return (f64x4) _mm256_i32gather_pd (base, (__m128i) index, 8);
   #endif
    return f64x4 { base[index[0]], base[index[1]], base[index[2]], base[index[3]] };
}
#if ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

/** Where four doubles fit one register, selects and guessed loads pay; with two
    they cost more than the lookups they replace. */
#if defined (__AVX2__)
constexpr bool wideRegisters = true;
#else
constexpr bool wideRegisters = false;
#endif

/** The rows of a four by four block as its columns. */
KVNB_INLINE void transpose (const f32x4* row, f32x4* column) noexcept
{
    const auto t0 = __builtin_shufflevector (row[0], row[1], 0, 4, 1, 5);
    const auto t1 = __builtin_shufflevector (row[0], row[1], 2, 6, 3, 7);
    const auto t2 = __builtin_shufflevector (row[2], row[3], 0, 4, 1, 5);
    const auto t3 = __builtin_shufflevector (row[2], row[3], 2, 6, 3, 7);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    column[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    column[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

KVNB_INLINE void transpose (const f64x4* row, f64x4* column) noexcept
{
   #if defined (__SSE2__) && ! defined (__AVX2__)
    // In register halves: the four-lane shuffles would pass through memory.
    const auto l0 = (__m128d) lowHalf (row[0]), l1 = (__m128d) lowHalf (row[1]);
    const auto l2 = (__m128d) lowHalf (row[2]), l3 = (__m128d) lowHalf (row[3]);
    const auto h0 = (__m128d) highHalf (row[0]), h1 = (__m128d) highHalf (row[1]);
    const auto h2 = (__m128d) highHalf (row[2]), h3 = (__m128d) highHalf (row[3]);
    column[0] = join (_mm_unpacklo_pd (l0, l1), _mm_unpacklo_pd (l2, l3));
    column[1] = join (_mm_unpackhi_pd (l0, l1), _mm_unpackhi_pd (l2, l3));
    column[2] = join (_mm_unpacklo_pd (h0, h1), _mm_unpacklo_pd (h2, h3));
    column[3] = join (_mm_unpackhi_pd (h0, h1), _mm_unpackhi_pd (h2, h3));
    return;
   #endif
    const auto t0 = __builtin_shufflevector (row[0], row[1], 0, 4, 2, 6);
    const auto t1 = __builtin_shufflevector (row[0], row[1], 1, 5, 3, 7);
    const auto t2 = __builtin_shufflevector (row[2], row[3], 0, 4, 2, 6);
    const auto t3 = __builtin_shufflevector (row[2], row[3], 1, 5, 3, 7);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    column[1] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    column[2] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}

/** Sylvester order: entry (k, r) of the Hadamard matrix is -1 to the number of
    bits k and r share. */
constexpr bool hadamardNegative (int k, int r) noexcept
{
    return __builtin_parity (static_cast<unsigned> (k & r)) != 0;
}

KVNB_INLINE int lesser (int a, int b) noexcept       { return a < b ? a : b; }

constexpr i32x4 laneIndex = { 0, 1, 2, 3 };

/** trunc (x) as a double: what static_cast<double> (static_cast<int> (x)) gives
    wherever the integer holds x. */
KVNB_INLINE f64x4 truncated (f64x4 x) noexcept
{
   #if defined (__AVX2__)
    return (f64x4) _mm256_round_pd ((__m256d) x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
   #else
    return toDouble (truncate (x));
   #endif
}

/** True when every lane of a equals that of b. */
KVNB_INLINE bool allEqual (f64x4 a, f64x4 b) noexcept
{
   #if defined (__AVX2__)
    return _mm256_movemask_pd (_mm256_cmp_pd ((__m256d) a, (__m256d) b, _CMP_EQ_OQ)) == 0xF;
   #else
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
   #endif
}

/** True when lane i holds x[0] + i * step, exactly. */
KVNB_INLINE bool steps (f64x4 x, double step) noexcept
{
    const auto expected = splat (x[0]) + f64x4 { 0.0, step, 2.0 * step, 3.0 * step };
   #if defined (__AVX2__)
    return _mm256_movemask_pd (_mm256_cmp_pd ((__m256d) x, (__m256d) expected, _CMP_EQ_OQ)) == 0xF;
   #else
    return x[1] == expected[1] && x[2] == expected[2] && x[3] == expected[3];
   #endif
}

KVNB_INLINE f64x4 loadFloats (const float* p) noexcept
{
   #if defined (__SSE2__)
    return toDouble ((f32x4) _mm_loadu_ps (p));
   #else
    f32x4 v;
    __builtin_memcpy (&v, p, sizeof v);
    return toDouble (v);
   #endif
}

/** Four slots from p on, widened to double. */
KVNB_INLINE f64x4 loadSlots (const float* p) noexcept    { return loadFloats (p); }

KVNB_INLINE f64x4 loadSlots (const double* p) noexcept
{
    f64x4 v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

/** The interpolated ring read of four positions r in [0, size), index j = trunc (r).
    Positions a sample apart usually read neighbouring slots: those load four
    slots at once; a run that is not consecutive or wraps reads slot by slot. */
template <typename Sample>
KVNB_INLINE f32x4 readRing (const Sample* ring, int mask, f64x4 r) noexcept
{
    const auto whole = truncated (r);
    const auto first = static_cast<int> (whole[0]);
    f64x4 a, b;

    if (steps (whole, 1.0) && first + 4 <= mask)
    {
        a = loadSlots (ring + first);
        b = loadSlots (ring + first + 1);
    }
    else
    {
        const auto j = truncate (r);
        a = gather (ring, j & splat (mask));
        b = gather (ring, (j + 1) & splat (mask));
    }

    return toFloat (a + (b - a) * (r - whole));
}

/** r = position - delay, lifted by one ring length where it fell below zero. */
KVNB_INLINE f64x4 behind (f64x4 position, f64x4 delay, double size) noexcept
{
    const auto r = position - delay;
   #if defined (__AVX2__)
    // The compare's mask picks the length itself: a blend with zero would cost an extra step.
    return r + (f64x4) _mm256_and_pd (_mm256_cmp_pd ((__m256d) r, _mm256_setzero_pd(), _CMP_LT_OQ), (__m256d) splat (size));
   #else
    return r + selectLess (r, splat (0.0), splat (size), splat (0.0));
   #endif
}

//==============================================================================
/** The scalar code's interpolated read d samples behind position. */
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

KVNB_INLINE double lesser (double a, double b) noexcept    { return a < b ? a : b; }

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

/** Four reads of a steady run from slot from on with one weight, stored: spelled
    out in register halves for SSE2, where the four-lane form would pass through memory. */
KVNB_INLINE void storeSteady (float* out, const float* from, double weight) noexcept
{
   #if defined (__SSE2__) && ! defined (__AVX2__)
    const auto w = _mm_set1_pd (weight);
    const auto fa = _mm_loadu_ps (from), fb = _mm_loadu_ps (from + 1);
    const auto a0 = _mm_cvtps_pd (fa), a1 = _mm_cvtps_pd (_mm_movehl_ps (fa, fa));
    const auto b0 = _mm_cvtps_pd (fb), b1 = _mm_cvtps_pd (_mm_movehl_ps (fb, fb));
    const auto t0 = _mm_add_pd (a0, _mm_mul_pd (_mm_sub_pd (b0, a0), w));
    const auto t1 = _mm_add_pd (a1, _mm_mul_pd (_mm_sub_pd (b1, a1), w));
    _mm_storeu_ps (out, _mm_movelh_ps (_mm_cvtpd_ps (t0), _mm_cvtpd_ps (t1)));
   #else
    const auto a = loadFloats (from);
    const auto b = loadFloats (from + 1);
    const auto y = toFloat (a + (b - a) * splat (weight));
    __builtin_memcpy (out, &y, sizeof y);
   #endif
}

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

/** Stores numSamples of input from position on, each |x| < 1e-20 as 0; four at a
    time where the ring does not wrap. */
KVNB_INLINE void writeRing (float* ring, int mask, int position, const float* input, int numSamples) noexcept
{
    const auto floor = floatFloor();
    int n = 0;

    if (position + numSamples - 1 <= mask)
        for (; n + 4 <= numSamples; n += 4)
        {
            f32x4 x;
            __builtin_memcpy (&x, input + n, sizeof x);
            const auto y = flushFloats (x, floor);
            __builtin_memcpy (ring + position + n, &y, sizeof y);
        }

    for (; n < numSamples; ++n)
        ring[(position + n) & mask] = flush (input[n], 1.0e-20);
}

/** writeRing into a ring that keeps its floats widened to double. */
KVNB_INLINE void writeRing (double* ring, int mask, int position, const float* input, int numSamples) noexcept
{
    const auto floor = floatFloor();
    int n = 0;

    if (position + numSamples - 1 <= mask)
        for (; n + 4 <= numSamples; n += 4)
        {
            f32x4 x;
            __builtin_memcpy (&x, input + n, sizeof x);
            const auto y = toDouble (flushFloats (x, floor));
            __builtin_memcpy (ring + position + n, &y, sizeof y);
        }

    for (; n < numSamples; ++n)
        ring[(position + n) & mask] = flush (input[n], 1.0e-20);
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

static int reflections (double* ring, int size, int mask, int position, const double* delays,
                        const float* gains, int numTaps, const float* input, float* output,
                        int numSamples) noexcept
{
    constexpr int maxTaps = SimdKernels::maxReflectionTaps;

    // A sample's taps reach back at most to the slot after the oldest one kept, so
    // the writes of a whole chunk may go first while no tap can reach a slot that
    // a later sample of the chunk overwrites.
    double longest = 1.0;

    for (int i = 0; i < numTaps; ++i)
        longest = delays[i] > longest ? delays[i] : longest;

    const int chunkLimit = size - static_cast<int> (longest) - 4;
    const auto ringSize = static_cast<double> (size);
    const auto ringMask = splat (mask);

    f32x4 gain[maxTaps];
    f64x4 weight[maxTaps];
    int offset[maxTaps], stretchEnd[maxTaps];

    for (int i = 0; i < numTaps; ++i)
        gain[i] = f32x4 { gains[i], gains[i], gains[i], gains[i] };

    for (int start = 0; start < numSamples;)
    {
        const int length = chunkLimit < 1 ? 1 : lesser (numSamples - start, chunkLimit);
        const int groups = length & ~3;

        writeRing (ring, mask, position, input + start, length);

        // Read after the write: a delay of one sample is the sample just stored.
        const int first = (position + 1) & mask;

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

        for (int i = 0; i < numTaps; ++i)
            stretchEnd[i] = 0;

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
                __builtin_memcpy (output + start + n + 4 * g, &y, sizeof y);
            }
        }

        for (int n = groups; n < length; ++n)
        {
            double sum = 0.0;

            for (int i = 0; i < numTaps; ++i)
                sum += gains[i] * readAt (ring, size, mask, (first + n) & mask, delays[i]);

            output[start + n] = static_cast<float> (sum);
        }

        position = (position + length) & mask;
        start += length;
    }

    return position;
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

//==============================================================================
static int preDelay (float* ring, int size, int mask, int position, const double* delays,
                     const float* input, float* output, int numSamples) noexcept
{
    constexpr int maxChunk = 256;
    const auto ringSize = static_cast<double> (size);
    const auto ringMask = splat (mask);

    for (int start = 0; start < numSamples;)
    {
        int length = lesser (numSamples - start, maxChunk);

        // The longest delay of the chunk, and whether it holds one delay throughout;
        // the largest is the same in any order.
        double longest = 1.0;
        bool settled = true;
        int scanned = 0;

        if constexpr (wideRegisters)
        {
            auto longest4 = splat (1.0);

            for (; scanned + 4 <= length; scanned += 4)
            {
                f64x4 d;
                __builtin_memcpy (&d, &delays[start + scanned], sizeof d);
                longest4 = maxOf (longest4, d);
                settled &= allEqual (d, splat (delays[start]));
            }

            for (int lane = 0; lane < 4; ++lane)
                longest = longest4[lane] > longest ? longest4[lane] : longest;
        }

        for (; scanned < length; ++scanned)
        {
            longest = delays[start + scanned] > longest ? delays[start + scanned] : longest;
            settled &= delays[start + scanned] == delays[start];
        }

        length = lesser (length, size - static_cast<int> (longest) - 4);
        length = length < 1 ? 1 : length;
        const int groups = length & ~3;

        writeRing (ring, mask, position, input + start, length);

        const int first = (position + 1) & mask;

        // A line that is not gliding reads at one delay.
        if (settled)
        {
            readTap (ring, size, mask, first, delays[start], output + start, length);
        }
        else
        {
            for (int n = 0; n < groups; n += 4)
            {
                const auto now = toDouble ((splat (first + n) + laneIndex) & ringMask);
                f64x4 delay;
                __builtin_memcpy (&delay, &delays[start + n], sizeof delay);
                const auto y = readRing (ring, mask, behind (now, delay, ringSize));
                __builtin_memcpy (&output[start + n], &y, sizeof y);
            }

            for (int n = groups; n < length; ++n)
                output[start + n] = readAt (ring, size, mask, (first + n) & mask, delays[start + n]);
        }

        position = (position + length) & mask;
        start += length;
    }

    return position;
}

//==============================================================================
/** One channel's output with the mix held (wetAt and trimAt null), or with one wet
    share and one trim a sample: dry is then 1 - wet of that sample. */
template <bool gliding>
KVNB_INLINE float mixOutputWith (const float* x, const float* delayed, float* out, double dry, double wet, double trim,
                                 const double* wetAt, const double* trimAt, int numSamples) noexcept
{
    f32x4 peak4 = {};
    float peak = 0.0f;
    int n = 0;

    for (; n + 4 <= numSamples; n += 4)
    {
        f32x4 xf, df;
        __builtin_memcpy (&xf, x + n, sizeof xf);
        __builtin_memcpy (&df, delayed + n, sizeof df);

        auto dry4 = splat (dry), wet4 = splat (wet), trim4 = splat (trim);

        if constexpr (gliding)
        {
            __builtin_memcpy (&wet4, wetAt + n, sizeof wet4);
            __builtin_memcpy (&trim4, trimAt + n, sizeof trim4);
            dry4 = splat (1.0) - wet4;
        }

        const auto y = (toDouble (xf) * dry4 + wet4 * toDouble (df)) * trim4;
        const auto sample = toFloat (flush (y, 1.0e-24));
        const auto magnitude = (f32x4) ((i32x4) sample & 0x7fffffff);
        peak4 = magnitude > peak4 ? magnitude : peak4;   // the largest is the largest in any order

        if (out != nullptr)
            __builtin_memcpy (out + n, &sample, sizeof sample);
    }

    for (int lane = 0; lane < 4; ++lane)
        peak = peak4[lane] > peak ? peak4[lane] : peak;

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

        int n = 0;

        for (; n + 4 <= numSamples; n += 4)
            for (int g = 0; g < groups; ++g)
            {
                f32x4 row[4], column[4];

                for (int k = 0; k < 4; ++k)
                    __builtin_memcpy (&row[k], signal[g][k] + n, sizeof row[k]);

                transpose (row, column);

                for (int i = 0; i < 4; ++i)
                {
                    const auto x = toDouble (column[i]);
                    sum[g] += x * x;
                }
            }

        for (; n < numSamples; ++n)
            for (int g = 0; g < groups; ++g)
            {
                const auto x = toDouble (f32x4 { signal[g][0][n], signal[g][1][n], signal[g][2][n], signal[g][3][n] });
                sum[g] += x * x;
            }

        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < count[g]; ++k)
                sums[base + 4 * g + k] = sum[g][k];
    }
}

//==============================================================================
/** Ducks and sums with the mix held (wetAt null), or with one wet share a sample:
    dry is then 1 - wet of that sample. */
template <bool gliding>
KVNB_INLINE void duckAndSumWith (const float* const* x, const float* const* early, float* const* late, int numSignals,
                                 const float* gains, double dry, double wet, const double* wetAt,
                                 double* earlySums, double* lateSums, int numSamples) noexcept
{
    int n = 0;

   #if defined (__SSE2__) && ! defined (__AVX2__)
    // Two samples a register: widening four would pass through memory.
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
   #else
    // Four samples at a time with the sums in registers, each adding the signals in order.
    for (; n + 4 <= numSamples; n += 4)
    {
        f32x4 gain;
        __builtin_memcpy (&gain, gains + n, sizeof gain);
        auto earlySum = splat (0.0), lateSum = splat (0.0);
        auto wet4 = splat (wet), dry4 = splat (dry);

        if constexpr (gliding)
        {
            __builtin_memcpy (&wet4, wetAt + n, sizeof wet4);
            dry4 = splat (1.0) - wet4;
        }

        for (int c = 0; c < numSignals; ++c)
        {
            f32x4 dryIn, earlyIn, lateIn;
            __builtin_memcpy (&dryIn, x[c] + n, sizeof dryIn);
            __builtin_memcpy (&earlyIn, early[c] + n, sizeof earlyIn);
            __builtin_memcpy (&lateIn, late[c] + n, sizeof lateIn);

            const auto ducked = gain * lateIn;
            __builtin_memcpy (late[c] + n, &ducked, sizeof ducked);

            earlySum += toDouble (dryIn) * dry4 + splat (2.0) * toDouble (earlyIn) * wet4;
            lateSum += splat (2.0) * toDouble (ducked) * wet4;
        }

        __builtin_memcpy (earlySums + n, &earlySum, sizeof earlySum);
        __builtin_memcpy (lateSums + n, &lateSum, sizeof lateSum);
    }
   #endif

    for (; n < numSamples; ++n)
    {
        double earlySum = 0.0, lateSum = 0.0;
        const auto w = gliding ? wetAt[n] : wet;
        const auto d = gliding ? 1.0 - w : dry;

        for (int c = 0; c < numSignals; ++c)
        {
            const auto ducked = gains[n] * late[c][n];
            late[c][n] = ducked;
            earlySum += static_cast<double> (x[c][n]) * d + 2.0 * static_cast<double> (early[c][n]) * w;
            lateSum += 2.0 * static_cast<double> (ducked) * w;
        }

        earlySums[n] = earlySum;
        lateSums[n] = lateSum;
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

//==============================================================================
/** Coefficients and states of four section chains side by side. */
struct SectionGroup
{
    f64x4 gain, first[5], second[5];
    f64x4 s1, s2, t1, t2;            // the first section's states, then the second's
};

/** One sample of a group: what BiquadState::process does in each lane, for the
    first section and then, when there is one, the second. */
template <bool bothSections>
KVNB_INLINE f64x4 sectionStep (SectionGroup& g, f64x4 in, bool residual, double cut) noexcept
{
    const auto x = in * g.gain;

    const auto firstOut = g.first[0] * x + g.s1;
    g.s1 = flush (g.first[1] * x - g.first[3] * firstOut + g.s2, 1.0e-24);
    g.s2 = flush (g.first[2] * x - g.first[4] * firstOut, 1.0e-24);

    auto out = firstOut;

    if (bothSections)
    {
        out = g.second[0] * firstOut + g.t1;
        g.t1 = flush (g.second[1] * firstOut - g.second[3] * out + g.t2, 1.0e-24);
        g.t2 = flush (g.second[2] * firstOut - g.second[4] * out, 1.0e-24);
    }

    return residual ? in - splat (cut) * out : out;
}

/** Up to twelve chains from lanes on, in groups of four stepping side by side. With
    a fixed number of groups every state can stay in a register; with two doubles a
    register they cannot, and a count known only at run time serves as well. */
template <bool bothSections, int fixedGroups>
KVNB_INLINE void sectionPass (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    constexpr size_t size = 3;
    const int groups = fixedGroups > 0 ? fixedGroups : lesser ((numLanes + 3) / 4, 3);
    SectionLane* lane[size][4];
    int count[size];
    SectionGroup group[size];

    for (int g = 0; g < groups; ++g)
    {
        // Missing chains repeat the group's last one into lanes that are never stored.
        const int first = 4 * g;
        count[g] = lesser (numLanes - first, 4);

        for (int k = 0; k < 4; ++k)
        {
            auto* l = lane[g][k] = &lanes[first + lesser (k, count[g] - 1)];
            group[g].gain[k] = l->gain;
            group[g].s1[k] = l->firstState[0];
            group[g].s2[k] = l->firstState[1];
            group[g].t1[k] = bothSections ? l->secondState[0] : 0.0;
            group[g].t2[k] = bothSections ? l->secondState[1] : 0.0;

            for (int i = 0; i < 5; ++i)
            {
                group[g].first[i][k] = l->first[i];
                group[g].second[i][k] = l->second[i];
            }
        }
    }

    int n = 0;

    // Four samples of each chain loaded and stored as rows, turned into columns
    // of one sample each; the groups take turns sample by sample.
    for (; n + 4 <= numSamples; n += 4)
    {
        f32x4 column[size][4];

        for (int g = 0; g < groups; ++g)
        {
            f32x4 row[4];

            for (int k = 0; k < 4; ++k)
                __builtin_memcpy (&row[k], lane[g][k]->signal + n, sizeof row[k]);

            transpose (row, column[g]);
        }

        for (int i = 0; i < 4; ++i)
        for (int g = 0; g < groups; ++g)
                column[g][i] = toFloat (sectionStep<bothSections> (group[g], toDouble (column[g][i]), residual, cut));

        for (int g = 0; g < groups; ++g)
        {
            f32x4 row[4];
            transpose (column[g], row);

            for (int k = 0; k < count[g]; ++k)
                __builtin_memcpy (lane[g][k]->signal + n, &row[k], sizeof row[k]);
        }
    }

    for (; n < numSamples; ++n)
        for (int g = 0; g < groups; ++g)
        {
            const auto in = toDouble (f32x4 { lane[g][0]->signal[n], lane[g][1]->signal[n],
                                              lane[g][2]->signal[n], lane[g][3]->signal[n] });
            const auto y = toFloat (sectionStep<bothSections> (group[g], in, residual, cut));

            for (int k = 0; k < count[g]; ++k)
                lane[g][k]->signal[n] = y[k];
        }

    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < count[g]; ++k)
        {
            lane[g][k]->firstState[0] = group[g].s1[k];
            lane[g][k]->firstState[1] = group[g].s2[k];

            if (bothSections)
            {
                lane[g][k]->secondState[0] = group[g].t1[k];
                lane[g][k]->secondState[1] = group[g].t2[k];
            }
        }
}

template <bool bothSections>
KVNB_INLINE void sectionsOf (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    // Each chain's recurrence is a long dependency, so several independent groups
    // of four chains step side by side and fill each other's gaps.
    for (int base = 0; base < numLanes; base += 12)
    {
        const int remaining = numLanes - base;

        if (! wideRegisters)
            sectionPass<bothSections, 0> (lanes + base, remaining, numSamples, residual, cut);
        else if (remaining > 8)
            sectionPass<bothSections, 3> (lanes + base, remaining, numSamples, residual, cut);
        else if (remaining > 4)
            sectionPass<bothSections, 2> (lanes + base, remaining, numSamples, residual, cut);
        else
            sectionPass<bothSections, 1> (lanes + base, remaining, numSamples, residual, cut);
    }
}

static void sections (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    if (numLanes > 0 && lanes[0].secondState == nullptr)
        sectionsOf<false> (lanes, numLanes, numSamples, residual, cut);
    else
        sectionsOf<true> (lanes, numLanes, numSamples, residual, cut);
}

//==============================================================================
static void shadows (ShadowLane* lanes, int numLanes, int numSamples) noexcept
{
    // Each one-pole is a short dependency chain per sample: groups of four lanes
    // side by side, four samples of each lane loaded and stored at once.
   #if defined (__AVX2__)
    constexpr int groupsPerPass = 3;
   #else
    constexpr int groupsPerPass = 2;
   #endif

    for (int base = 0; base < numLanes; base += 4 * groupsPerPass)
    {
        const int groups = lesser ((numLanes - base + 3) / 4, groupsPerPass);

        ShadowLane* lane[groupsPerPass][4];
        int count[groupsPerPass];
        f64x4 state[groupsPerPass], coefficient[groupsPerPass], share[groupsPerPass], gain[groupsPerPass];

        for (int g = 0; g < groups; ++g)
        {
            // Missing lanes repeat the group's last one and are never stored.
            const int first = base + 4 * g;
            count[g] = lesser (numLanes - first, 4);

            for (int k = 0; k < 4; ++k)
            {
                auto* l = lane[g][k] = &lanes[first + lesser (k, count[g] - 1)];
                state[g][k] = *l->state;
                coefficient[g][k] = l->coefficient;
                share[g][k] = l->share;
                gain[g][k] = l->gain;
            }
        }

        const auto step = [&] (int g, f64x4 x) noexcept
        {
            state[g] = flush (state[g] + (x - state[g]) * coefficient[g], 1.0e-24);
            return toFloat ((x + (state[g] - x) * share[g]) * gain[g]);
        };

        int n = 0;

        for (; n + 4 <= numSamples; n += 4)
            for (int g = 0; g < groups; ++g)
            {
                f32x4 row[4], column[4];

                for (int k = 0; k < 4; ++k)
                    __builtin_memcpy (&row[k], lane[g][k]->signal + n, sizeof row[k]);

                transpose (row, column);

                for (int i = 0; i < 4; ++i)
                    column[i] = step (g, toDouble (column[i]));

                transpose (column, row);

                for (int k = 0; k < count[g]; ++k)
                    __builtin_memcpy (lane[g][k]->signal + n, &row[k], sizeof row[k]);
            }

        for (; n < numSamples; ++n)
            for (int g = 0; g < groups; ++g)
            {
                const auto y = step (g, toDouble (f32x4 { lane[g][0]->signal[n], lane[g][1]->signal[n],
                                                          lane[g][2]->signal[n], lane[g][3]->signal[n] }));

                for (int k = 0; k < count[g]; ++k)
                    lane[g][k]->signal[n] = y[k];
            }

        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < count[g]; ++k)
                *lane[g][k]->state = state[g][k];
    }
}

//==============================================================================
/** A gliding retune's loop gains of one half of the lines and its damping, for one
    sample of the run. */
KVNB_INLINE void glideAt (const ZoneNetworkView& v, int sample, int half, f64x4& feedback, f64x4& damp) noexcept
{
    __builtin_memcpy (&feedback, v.feedbackPath + 8 * sample + 4 * half, sizeof feedback);
    damp = splat (v.dampingPath[sample]);
}

template <bool gliding, bool fading>
static void zoneNetworkRun (ZoneNetworkView& v, const float* input, float* const* outputs,
                            int numOutputs, int numSamples) noexcept
{
    constexpr int lines = ZoneNetworkView::numLines;
    constexpr int maxChunk = 128;
    constexpr double inverseSqrtEight = 0.35355339059327373;

    // A chunk shorter than the shortest modulated delay reads nothing its own
    // writes produce, so all its reads can run first, each line over time.
    double shortest = v.currentDelay[0] - v.lfoDepth[0];

    for (int k = 1; k < lines; ++k)
        shortest = v.currentDelay[k] - v.lfoDepth[k] < shortest ? v.currentDelay[k] - v.lfoDepth[k] : shortest;

    if constexpr (fading)
        for (int k = 0; k < lines; ++k)
            shortest = v.fadingDelay[k] - v.lfoDepth[k] < shortest ? v.fadingDelay[k] - v.lfoDepth[k] : shortest;

    const auto longest = static_cast<double> (v.size - 2);
    shortest = shortest < longest ? shortest : longest;
    const int chunkLimit = lesser (maxChunk, static_cast<int> (shortest) - 3);

    // Settled cases that make steps of the scalar code no-ops: phases that stay in
    // [0, 1) lose nothing to their whole part, and a modulated delay that stays
    // inside [1, size - 2] is never clamped. The margins dwarf any rounding.
    bool phasesInRange = true, delaysInside = true;

    for (int k = 0; k < lines; ++k)
    {
        phasesInRange = phasesInRange && v.lfoPhase[k] >= 0.0 && v.lfoPhase[k] < 1.0 && v.lfoIncrement[k] < 0.5;
        delaysInside = delaysInside && v.currentDelay[k] - 1.01 * v.lfoDepth[k] > 1.0
                                    && v.currentDelay[k] + 1.01 * v.lfoDepth[k] < longest;
    }

    const auto ringSize = static_cast<double> (v.size);

    alignas (32) float tapped[lines][maxChunk + 4];   // line by sample
    alignas (32) double phase[lines][maxChunk + 4];

    const auto writeFloor = floatFloor();

    f64x4 feedback[2], damp[2], state[2];

    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
        {
            feedback[h][k] = v.feedbackGain[4 * h + k];
            state[h][k] = v.dampState[4 * h + k];
        }

    double tapValue[4][lines];

    for (int o = 0; o < 4; ++o)
        for (int k = 0; k < lines; ++k)
            tapValue[o][k] = static_cast<double> (v.outputTaps[o * lines + k]);

    // The input signs are +1 or -1, so a signed input is the input with its sign bit
    // flipped or kept: the product and its widening give exactly that.
    f64x4 signFlip[lines];

    for (int r = 0; r < lines; ++r)
        signFlip[r] = splat (v.inputSign[r] < 0.0f ? -0.0 : 0.0);

   #if ! defined (__SSE2__) || defined (__AVX2__)
    f64x4 damped[maxChunk / 4 + 1][lines];   // four samples of each line's output
   #endif

    damp[0] = damp[1] = splat (v.damping);

    for (int start = 0; start < numSamples;)
    {
        const int length = chunkLimit < 1 ? 1 : lesser (numSamples - start, chunkLimit);
        const int p0 = v.position;

        if constexpr (wideRegisters)
        {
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
        else
        {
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
                for (int n = length; n < ((length + 3) & ~3); ++n)
                    phase[k][n] = 0.0;

                v.lfoPhase[k] = ph[k];
            }
        }

       #if defined (__SSE2__) && ! defined (__AVX2__)
        // Two samples a register: the same steps as below in native halves, with the
        // same shortcuts (the table window, positions that do not wrap, guessed slots).
        const bool unwrapped = p0 + length + 1 <= v.mask;
        const auto lanePosition = _mm_set_pd (1.0, 0.0);
        const auto zero = _mm_setzero_pd();
        const auto ringLength = _mm_set1_pd (ringSize);
        const int mask = v.mask;

        for (int k = 0; k < lines; ++k)
        {
            const auto depth = _mm_set1_pd (v.lfoDepth[k]);
            const auto current = _mm_set1_pd (v.currentDelay[k]);
            const auto longestDelay = _mm_set1_pd (longest);
            const float* ring = v.lines[k];
            const float* sine = v.sine;

            const int stepFirst = static_cast<int> (phase[k][0] * 1024.0);
            const int stepLast = static_cast<int> (phase[k][length - 1] * 1024.0);
            const bool tableWindow = phasesInRange && stepLast >= stepFirst && stepLast - stepFirst <= 1;
            const auto windowStep = _mm_set1_pd (static_cast<double> (stepFirst));
            const auto sine0 = _mm_set1_pd (static_cast<double> (sine[stepFirst & 1023]));
            const auto sine1 = _mm_set1_pd (static_cast<double> (sine[(stepFirst + 1) & 1023]));
            const auto sine2 = _mm_set1_pd (static_cast<double> (sine[(stepFirst + 2) & 1023]));
            const auto rise0 = _mm_sub_pd (sine1, sine0), rise1 = _mm_sub_pd (sine2, sine1);

            int slotGuess = static_cast<int> (static_cast<double> (p0) - v.currentDelay[k]) - 1;
            const auto reach = delaysInside ? v.currentDelay[k] + 1.01 * v.lfoDepth[k] : longest;
            const bool lifts = ! unwrapped || static_cast<double> (p0) <= reach + 1.0;
            auto runningPosition = _mm_add_pd (_mm_set1_pd (static_cast<double> (p0)), lanePosition);
            auto guessedSlots = _mm_add_pd (_mm_set1_pd (static_cast<double> (slotGuess)), lanePosition);

            for (int n = 0; n < length; n += 2)
            {
                auto ph = _mm_load_pd (&phase[k][n]);

                if (! phasesInRange)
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

                if (! delaysInside)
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
                _mm_storel_pi (reinterpret_cast<__m64*> (&tapped[k][n]), tap);
            }
        }
       #else
        // Positions that do not wrap within the chunk (with its rounding to four).
        const bool unwrapped = p0 + length + 3 <= v.mask;
        const auto lanePosition = f64x4 { 0.0, 1.0, 2.0, 3.0 };
        const auto ringMask = splat (v.mask);
        const auto sineMask = splat (1023);

        for (int k = 0; k < lines; ++k)
        {
            const auto depth = splat (v.lfoDepth[k]);
            const auto current = splat (v.currentDelay[k]);
            const float* ring = v.lines[k];

            // Over a chunk the modulation crosses at most one table step, so two
            // neighbouring pairs of table values serve every sample without a lookup.
            const int stepFirst = static_cast<int> (phase[k][0] * 1024.0);
            const int stepLast = static_cast<int> (phase[k][length - 1] * 1024.0);
            const bool tableWindow = wideRegisters && phasesInRange && stepLast >= stepFirst && stepLast - stepFirst <= 1;
            const auto windowStep = splat (static_cast<double> (stepFirst));
            const auto sine0 = splat (static_cast<double> (v.sine[stepFirst & 1023]));
            const auto sine1 = splat (static_cast<double> (v.sine[(stepFirst + 1) & 1023]));
            const auto sine2 = splat (static_cast<double> (v.sine[(stepFirst + 2) & 1023]));
            const auto rise0 = sine1 - sine0, rise1 = sine2 - sine1;

            // The slots the reads will take, guessed ahead from the first sample, so the
            // loads need not wait for each delay; every guess is checked below.
            int slotGuess = static_cast<int> (static_cast<double> (p0) - v.currentDelay[k]) - 1;

            // Past the longest delay the line can reach, no read falls below the ring's start.
            const auto reach = delaysInside ? v.currentDelay[k] + 1.01 * v.lfoDepth[k] : longest;
            const bool lifts = ! unwrapped || static_cast<double> (p0) <= reach + 1.0;
            auto runningPosition = splat (static_cast<double> (p0)) + lanePosition;
            auto guessedSlots = splat (static_cast<double> (slotGuess)) + lanePosition;

            // The common case, every shortcut at once, gets a loop of its own with
            // none of the tests inside.
            const auto readLine = [&] (auto common) noexcept
            {
                constexpr bool settled = decltype (common)::value;
                const bool inRange = settled || phasesInRange, window = settled || tableWindow;
                const bool inside = settled || delaysInside, straight = settled || unwrapped;
                const bool lifted = ! settled && lifts;

                for (int n = 0; n < length; n += 4)
                {
                    f64x4 ph4;
                    __builtin_memcpy (&ph4, &phase[k][n], sizeof ph4);
                    const auto p = (inRange ? ph4 : ph4 - truncated (ph4)) * splat (1024.0);
                    const auto step = truncated (p);
                    f64x4 s0, rise;

                    if (window)
                    {
                        s0 = selectEqual (step, windowStep, sine0, sine1);
                        rise = selectEqual (step, windowStep, rise0, rise1);
                    }
                    else if (steps (step, 0.0))
                    {
                        const auto i = static_cast<int> (step[0]);
                        s0 = splat (static_cast<double> (v.sine[i & 1023]));
                        rise = splat (static_cast<double> (v.sine[(i + 1) & 1023])) - s0;
                    }
                    else
                    {
                        const auto i = truncate (p);
                        s0 = gather (v.sine, i & sineMask);
                        rise = gather (v.sine, (i + 1) & sineMask) - s0;
                    }

                    const auto modulation = toFloat (s0 + (p - step) * rise);

                    const auto m = toDouble (modulation) * depth + current;
                    const auto delay = inside ? m : maxOf (minOf (m, splat (longest)), splat (1.0));

                    const auto position = straight ? runningPosition : toDouble ((splat (p0 + n) + laneIndex) & ringMask);
                    const auto r = lifted ? behind (position, delay, ringSize) : position - delay;
                    runningPosition += splat (4.0);
                    const auto whole = truncated (r);
                    const int guess = slotGuess + n;
                    f32x4 tap;

                    if (wideRegisters && guess >= 0 && guess + 4 <= v.mask)
                    {
                        const auto a = loadFloats (ring + guess);
                        const auto b = loadFloats (ring + guess + 1);

                        if (allEqual (whole, guessedSlots))
                        {
                            tap = toFloat (a + (b - a) * (r - whole));
                        }
                        else
                        {
                            tap = readRing (ring, v.mask, r);
                            slotGuess = static_cast<int> (whole[3]) - (n + 3);
                            guessedSlots = splat (whole[3] - 3.0) + lanePosition;
                        }
                    }
                    else
                    {
                        tap = readRing (ring, v.mask, r);
                        slotGuess = static_cast<int> (whole[3]) - (n + 3);
                        guessedSlots = splat (whole[3] - 3.0) + lanePosition;
                    }

                    guessedSlots += splat (4.0);

                    __builtin_memcpy (&tapped[k][n], &tap, sizeof tap);
                }
            };

            if (tableWindow && phasesInRange && delaysInside && unwrapped && ! lifts)
                readLine (std::true_type());
            else
                readLine (std::false_type());
        }
       #endif

        if constexpr (fading)
        {
            // The lengths a crossfade leaves, read as the sample code reads them (a
            // crossfade lasts 20 ms: no shortcuts), then mixed with the new reads.
            for (int k = 0; k < lines; ++k)
            {
                const auto depth = splat (v.lfoDepth[k]);
                const auto faded = splat (v.fadingDelay[k]);
                const float* ring = v.lines[k];

                for (int n = 0; n < length; n += 4)
                {
                    f64x4 ph4, weight;
                    f32x4 now;
                    __builtin_memcpy (&ph4, &phase[k][n], sizeof ph4);
                    __builtin_memcpy (&weight, v.fadeWeight + start + n, sizeof weight);
                    __builtin_memcpy (&now, &tapped[k][n], sizeof now);

                    const auto p = (ph4 - truncated (ph4)) * splat (1024.0);
                    const auto step = truncated (p);
                    const auto i = truncate (p);
                    const auto s0 = gather (v.sine, i & splat (1023));
                    const auto rise = gather (v.sine, (i + 1) & splat (1023)) - s0;
                    const auto modulation = toFloat (s0 + (p - step) * rise);

                    const auto delay = maxOf (minOf (toDouble (modulation) * depth + faded, splat (longest)), splat (1.0));
                    const auto position = toDouble ((splat (p0 + n) + laneIndex) & splat (v.mask));
                    const auto old = readRing (ring, v.mask, behind (position, delay, ringSize));

                    const auto mixed = toFloat (toDouble (old) * (splat (1.0) - weight) + toDouble (now) * weight);
                    __builtin_memcpy (&tapped[k][n], &mixed, sizeof mixed);
                }
            }
        }

       #if defined (__SSE2__) && ! defined (__AVX2__)
        // Two samples at a time: the damping runs per sample with the lines as lanes,
        // then the sums run with the two samples as lanes, as on four lanes below.
        f32x4 tappedRows[2][4];

        for (int n0 = 0; n0 < length; n0 += 2)
        {
            const int count = lesser (2, length - n0);

            // Four samples of the reads turned into sample-by-line rows at a time.
            if ((n0 & 3) == 0)
                for (int h = 0; h < 2; ++h)
                {
                    f32x4 row[4];

                    for (int i = 0; i < 4; ++i)
                        __builtin_memcpy (&row[i], &tapped[4 * h + i][n0], sizeof row[i]);

                    transpose (row, tappedRows[h]);
                }

            __m128d pairs[2][4];   // per sample, lines 2q and 2q + 1

            for (int i = 0; i < 2; ++i)
                for (int h = 0; h < 2; ++h)
                {
                    if (i < count)
                    {
                        if constexpr (gliding)
                            glideAt (v, start + n0 + i, h, feedback[h], damp[h]);

                        const auto t = toDouble (tappedRows[h][(n0 & 3) + i]);
                        state[h] = flush (state[h] + (t - state[h]) * damp[h], 1.0e-24);
                        const auto out = state[h] * feedback[h];
                        pairs[i][2 * h] = (__m128d) lowHalf (out);
                        pairs[i][2 * h + 1] = (__m128d) highHalf (out);
                    }
                    else
                    {
                        pairs[i][2 * h] = pairs[i][2 * h + 1] = zero;
                    }
                }

            __m128d y[lines];   // two samples of each line's output

            for (int q = 0; q < 4; ++q)
            {
                y[2 * q] = _mm_unpacklo_pd (pairs[0][q], pairs[1][q]);
                y[2 * q + 1] = _mm_unpackhi_pd (pairs[0][q], pairs[1][q]);
            }

            for (int o = 0; o < numOutputs; ++o)
            {
                auto out = zero;

               #pragma GCC unroll 8
                for (int k = 0; k < lines; ++k)
                    out = _mm_add_pd (out, _mm_mul_pd (_mm_set1_pd (tapValue[o][k]), y[k]));

                const auto feed = _mm_cvtpd_ps (_mm_mul_pd (out, _mm_set1_pd (v.outputGain)));

                if (count == 2)
                    _mm_storel_pi (reinterpret_cast<__m64*> (outputs[o] + start + n0), feed);
                else
                    _mm_store_ss (outputs[o] + start + n0, feed);
            }

            // Rows r and r + 4 share their sums over the first four lines.
            __m128d firstHalf[4];

           #pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
            {
                auto sum = _mm_add_pd (zero, y[0]);

               #pragma GCC unroll 4
                for (int k = 1; k < 4; ++k)
                    sum = hadamardNegative (k, r) ? _mm_sub_pd (sum, y[k]) : _mm_add_pd (sum, y[k]);

                firstHalf[r] = sum;
            }

            const auto x = count == 2 ? _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (input + start + n0)))
                                      : _mm_load_ss (input + start + n0);
            const bool wholeRow = count == 2 && p0 + n0 + 1 <= v.mask;
            const auto wideInput = _mm_cvtps_pd (x);

           #pragma GCC unroll 8
            for (int r = 0; r < lines; ++r)
            {
                auto sum = firstHalf[r & 3];

               #pragma GCC unroll 4
                for (int k = 4; k < lines; ++k)
                    sum = hadamardNegative (k, r) ? _mm_sub_pd (sum, y[k]) : _mm_add_pd (sum, y[k]);

                const auto signedInput = _mm_xor_pd (wideInput, (__m128d) lowHalf (signFlip[r]));
                const auto w = flushFloats ((f32x4) _mm_cvtpd_ps (_mm_add_pd (signedInput, _mm_mul_pd (sum, _mm_set1_pd (inverseSqrtEight)))),
                                            writeFloor);

                if (wholeRow)
                    _mm_storel_pi (reinterpret_cast<__m64*> (v.lines[r] + p0 + n0), (__m128) w);
                else
                    for (int i = 0; i < count; ++i)
                        v.lines[r][(p0 + n0 + i) & v.mask] = w[i];
            }
        }
       #else
        // Four samples at a time: the damping runs per sample with the lines as lanes,
        // then the sums run with the samples as lanes, so a Hadamard sign is an add or
        // a subtract of a whole row and every feed and line is stored as one row.
        for (int n0 = 0; n0 < length; n0 += 4)
        {
            const int count = lesser (4, length - n0);
            f32x4 tappedRows[2][4];

            for (int h = 0; h < 2; ++h)
            {
                f32x4 row[4];

                for (int i = 0; i < 4; ++i)
                    __builtin_memcpy (&row[i], &tapped[4 * h + i][n0], sizeof row[i]);

                transpose (row, tappedRows[h]);
            }

            f64x4 ySamples[2][4];

            for (int i = 0; i < 4; ++i)
                for (int h = 0; h < 2; ++h)
                {
                    if (i < count)
                    {
                        if constexpr (gliding)
                            glideAt (v, start + n0 + i, h, feedback[h], damp[h]);

                        const auto t = toDouble (tappedRows[h][i]);
                        state[h] = flush (state[h] + (t - state[h]) * damp[h], 1.0e-24);
                        ySamples[h][i] = state[h] * feedback[h];
                    }
                    else
                    {
                        ySamples[h][i] = splat (0.0);
                    }
                }

            transpose (ySamples[0], damped[n0 / 4]);
            transpose (ySamples[1], damped[n0 / 4] + 4);
        }

        // The sums need no state from one group of samples to the next, so they run
        // apart from the damping's long chain of dependent steps.
        for (int n0 = 0; n0 < length; n0 += 4)
        {
            const int count = lesser (4, length - n0);
            const f64x4* y = damped[n0 / 4];

            for (int o = 0; o < numOutputs; ++o)
            {
                auto out = splat (0.0);

               #pragma GCC unroll 8
                for (int k = 0; k < lines; ++k)
                    out += splat (tapValue[o][k]) * y[k];

                const auto feed = toFloat (out * splat (v.outputGain));

                if (count == 4)
                    __builtin_memcpy (outputs[o] + start + n0, &feed, sizeof feed);
                else
                    for (int i = 0; i < count; ++i)
                        outputs[o][start + n0 + i] = feed[i];
            }

            // Rows r and r + 4 share their sums over the first four lines.
            f64x4 firstHalf[4];

           #pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
            {
                auto s = splat (0.0) + y[0];

               #pragma GCC unroll 4
                for (int k = 1; k < 4; ++k)
                    s = hadamardNegative (k, r) ? s - y[k] : s + y[k];

                firstHalf[r] = s;
            }

            f32x4 x = {};

            for (int i = 0; i < count; ++i)
                x[i] = input[start + n0 + i];

            const bool wholeRow = count == 4 && p0 + n0 + 3 <= v.mask;
            const auto wideInput = toDouble (x);

           #pragma GCC unroll 8
            for (int r = 0; r < lines; ++r)
            {
                auto s = firstHalf[r & 3];

               #pragma GCC unroll 4
                for (int k = 4; k < lines; ++k)
                    s = hadamardNegative (k, r) ? s - y[k] : s + y[k];

                const auto signedInput = (f64x4) ((i64x4) wideInput ^ (i64x4) signFlip[r]);
                const auto w = flushFloats (toFloat (signedInput + s * splat (inverseSqrtEight)), writeFloor);

                if (wholeRow)
                    __builtin_memcpy (v.lines[r] + p0 + n0, &w, sizeof w);
                else
                    for (int i = 0; i < count; ++i)
                        v.lines[r][(p0 + n0 + i) & v.mask] = w[i];
            }
        }

       #endif

        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < 4; ++k)
                v.dampState[4 * h + k] = state[h][k];

        v.position = (p0 + length) & v.mask;
        start += length;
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

#undef KVNB_INLINE

extern const SimdKernels kernels;
const SimdKernels kernels { KVNB_SIMD_PATH, zoneNetwork, reflections, sections, shadows, readTap, mixOutput, mixGlidingOutput,
                            preDelay, sumSquares, duckAndSum, duckAndSumGliding };

} // namespace kvnb::KVNB_SIMD_NAMESPACE
