// The vector vocabulary of the kernels: four-lane types and the operations the
// kernels spell with them, each lowered to what the instruction set does best.
// Included inside the namespace of one instruction set's kernels.

/** The register width the kernels are written for: two doubles where the build
    has SSE2 alone, eight with AVX-512, four with AVX2 (or wherever the compiler
    lowers the four-lane types itself). Width-specific code lives in whole functions
    chosen by it; where there is no eight-lane version the four-lane one serves. */
#if defined (__SSE2__) && ! defined (__AVX2__)
 #define KVNB_DOUBLES_PER_REGISTER 2
#elif defined (__AVX512F__)
 #define KVNB_DOUBLES_PER_REGISTER 8
#else
 #define KVNB_DOUBLES_PER_REGISTER 4
#endif

typedef double f64x4 __attribute__ ((vector_size (32)));
typedef long long i64x4 __attribute__ ((vector_size (32)));
typedef float f32x4 __attribute__ ((vector_size (16)));
typedef int i32x4 __attribute__ ((vector_size (16)));
typedef long long i64x2 __attribute__ ((vector_size (16)));
typedef double f64x2 __attribute__ ((vector_size (16)));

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
#elif KVNB_DOUBLES_PER_REGISTER == 2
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

/** A group of four or two samples as floats in the low lanes, and floats widened
    to a group like the one given. */
KVNB_INLINE f32x4 narrow (f64x4 x) noexcept                { return toFloat (x); }
KVNB_INLINE f64x4 widenLike (f64x4, f32x4 x) noexcept      { return toDouble (x); }

#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE f32x4 narrow (f64x2 x) noexcept                { return (f32x4) _mm_cvtpd_ps ((__m128d) x); }
KVNB_INLINE f64x2 widenLike (f64x2, f32x4 x) noexcept      { return (f64x2) _mm_cvtps_pd ((__m128) x); }
#endif

/** a < b ? ifLess : otherwise, and a == b ? ifEqual : otherwise, lane by lane
    (false for NaN, as in scalar code). With four lanes a register the plain form
    compiles to one compare and one blend, where the blend intrinsic would add a
    sign test of the mask; with two, the plain form would pass through memory. */
#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE f64x4 pick (__m128d low, __m128d high, f64x4 ifTrue, f64x4 otherwise) noexcept
{
    return join (_mm_or_pd (_mm_and_pd (low, (__m128d) lowHalf (ifTrue)), _mm_andnot_pd (low, (__m128d) lowHalf (otherwise))),
                 _mm_or_pd (_mm_and_pd (high, (__m128d) highHalf (ifTrue)), _mm_andnot_pd (high, (__m128d) highHalf (otherwise))));
}

KVNB_INLINE f64x4 selectLess (f64x4 a, f64x4 b, f64x4 ifLess, f64x4 otherwise) noexcept
{
    return pick (_mm_cmplt_pd ((__m128d) lowHalf (a), (__m128d) lowHalf (b)),
                 _mm_cmplt_pd ((__m128d) highHalf (a), (__m128d) highHalf (b)), ifLess, otherwise);
}

KVNB_INLINE f64x4 selectEqual (f64x4 a, f64x4 b, f64x4 ifEqual, f64x4 otherwise) noexcept
{
    return pick (_mm_cmpeq_pd ((__m128d) lowHalf (a), (__m128d) lowHalf (b)),
                 _mm_cmpeq_pd ((__m128d) highHalf (a), (__m128d) highHalf (b)), ifEqual, otherwise);
}
#else
KVNB_INLINE f64x4 selectLess (f64x4 a, f64x4 b, f64x4 ifLess, f64x4 otherwise) noexcept
{
    return a < b ? ifLess : otherwise;
}

KVNB_INLINE f64x4 selectEqual (f64x4 a, f64x4 b, f64x4 ifEqual, f64x4 otherwise) noexcept
{
    return a == b ? ifEqual : otherwise;
}
#endif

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
   #else
    return f64x4 { static_cast<double> (base[index[0]]), static_cast<double> (base[index[1]]),
                   static_cast<double> (base[index[2]]), static_cast<double> (base[index[3]]) };
   #endif
}

KVNB_INLINE f64x4 gather (const double* base, i32x4 index) noexcept
{
   #if defined (__AVX2__)
    return (f64x4) _mm256_i32gather_pd (base, (__m128i) index, 8);
   #else
    return f64x4 { base[index[0]], base[index[1]], base[index[2]], base[index[3]] };
   #endif
}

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

#if KVNB_DOUBLES_PER_REGISTER == 2
KVNB_INLINE void transpose (const f64x4* row, f64x4* column) noexcept
{
    // In register halves: the four-lane shuffles would pass through memory.
    const auto l0 = (__m128d) lowHalf (row[0]), l1 = (__m128d) lowHalf (row[1]);
    const auto l2 = (__m128d) lowHalf (row[2]), l3 = (__m128d) lowHalf (row[3]);
    const auto h0 = (__m128d) highHalf (row[0]), h1 = (__m128d) highHalf (row[1]);
    const auto h2 = (__m128d) highHalf (row[2]), h3 = (__m128d) highHalf (row[3]);
    column[0] = join (_mm_unpacklo_pd (l0, l1), _mm_unpacklo_pd (l2, l3));
    column[1] = join (_mm_unpackhi_pd (l0, l1), _mm_unpackhi_pd (l2, l3));
    column[2] = join (_mm_unpacklo_pd (h0, h1), _mm_unpacklo_pd (h2, h3));
    column[3] = join (_mm_unpackhi_pd (h0, h1), _mm_unpackhi_pd (h2, h3));
}
#else
KVNB_INLINE void transpose (const f64x4* row, f64x4* column) noexcept
{
    const auto t0 = __builtin_shufflevector (row[0], row[1], 0, 4, 2, 6);
    const auto t1 = __builtin_shufflevector (row[0], row[1], 1, 5, 3, 7);
    const auto t2 = __builtin_shufflevector (row[2], row[3], 0, 4, 2, 6);
    const auto t3 = __builtin_shufflevector (row[2], row[3], 1, 5, 3, 7);
    column[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    column[1] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    column[2] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    column[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
}
#endif

/** Samples n to n + 3 of four signals as four columns of one sample each, and
    one sample of them as one column. */
template <typename Sample>
KVNB_INLINE void loadColumns (Sample* const* signals, int n, f32x4* column) noexcept
{
    f32x4 row[4];

    for (int k = 0; k < 4; ++k)
        __builtin_memcpy (&row[k], signals[k] + n, sizeof row[k]);

    transpose (row, column);
}

template <typename Sample>
KVNB_INLINE f32x4 columnAt (Sample* const* signals, int n) noexcept
{
    return f32x4 { signals[0][n], signals[1][n], signals[2][n], signals[3][n] };
}

/** Four columns back into the first count signals as their samples n to n + 3,
    and one column back as sample n. */
KVNB_INLINE void storeColumns (const f32x4* column, float* const* signals, int count, int n) noexcept
{
    f32x4 row[4];
    transpose (column, row);

    for (int k = 0; k < count; ++k)
        __builtin_memcpy (signals[k] + n, &row[k], sizeof row[k]);
}

KVNB_INLINE void storeColumn (f32x4 column, float* const* signals, int count, int n) noexcept
{
    for (int k = 0; k < count; ++k)
        signals[k][n] = column[k];
}

/** Every sample of groups of four signals through step (g, x), x holding one
    sample of group g's four signals in double: four samples of each group at a
    time as columns, the groups taking turns. With inPlace, the floats step
    returns replace the samples in the first count[g] signals of each group. */
template <bool inPlace, typename Sample, size_t maxGroups, typename Step>
KVNB_INLINE void columnPass (Sample* const (&signal)[maxGroups][4], const int* count, int groups, int numSamples,
                             Step&& step) noexcept
{
    int n = 0;

    for (; n + 4 <= numSamples; n += 4)
        for (int g = 0; g < groups; ++g)
        {
            f32x4 column[4];
            loadColumns (signal[g], n, column);

            for (int i = 0; i < 4; ++i)
                column[i] = step (g, toDouble (column[i]));

            if constexpr (inPlace)
                storeColumns (column, signal[g], count[g], n);
        }

    for (; n < numSamples; ++n)
        for (int g = 0; g < groups; ++g)
        {
            const auto y = step (g, toDouble (columnAt (signal[g], n)));

            if constexpr (inPlace)
                storeColumn (y, signal[g], count[g], n);
        }
}

//==============================================================================
#if KVNB_DOUBLES_PER_REGISTER == 8
// Eight lanes: the same operations on whole AVX-512 registers.
typedef double f64x8 __attribute__ ((vector_size (64)));
typedef long long i64x8 __attribute__ ((vector_size (64)));
typedef float f32x8 __attribute__ ((vector_size (32)));
typedef int i32x8 __attribute__ ((vector_size (32)));

KVNB_INLINE i32x8 truncate (f64x8 x) noexcept        { return (i32x8) _mm512_cvttpd_epi32 ((__m512d) x); }
KVNB_INLINE f64x8 toDouble (i32x8 x) noexcept        { return (f64x8) _mm512_cvtepi32_pd ((__m256i) x); }
KVNB_INLINE f64x8 toDouble (f32x8 x) noexcept        { return (f64x8) _mm512_cvtps_pd ((__m256) x); }
KVNB_INLINE f32x8 toFloat (f64x8 x) noexcept         { return (f32x8) _mm512_cvtpd_ps ((__m512d) x); }
KVNB_INLINE f32x8 narrow (f64x8 x) noexcept                { return toFloat (x); }
KVNB_INLINE f64x8 widenLike (f64x8, f32x8 x) noexcept      { return toDouble (x); }

// Without optimisation GCC's header spells these two intrinsics as macros whose
// all-lanes mask converts to a signed char in the caller's code, where the project's
// sign-conversion warning then reports it.
#if ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wsign-conversion"
#endif
KVNB_INLINE f64x8 truncated (f64x8 x) noexcept
{
    return (f64x8) _mm512_roundscale_pd ((__m512d) x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}

KVNB_INLINE f64x8 selectLess (f64x8 a, f64x8 b, f64x8 ifLess, f64x8 otherwise) noexcept
{
    return (f64x8) _mm512_mask_blend_pd (_mm512_cmp_pd_mask ((__m512d) a, (__m512d) b, _CMP_LT_OQ), (__m512d) otherwise, (__m512d) ifLess);
}

KVNB_INLINE f64x8 selectEqual (f64x8 a, f64x8 b, f64x8 ifEqual, f64x8 otherwise) noexcept
{
    return (f64x8) _mm512_mask_blend_pd (_mm512_cmp_pd_mask ((__m512d) a, (__m512d) b, _CMP_EQ_OQ), (__m512d) otherwise, (__m512d) ifEqual);
}

KVNB_INLINE f64x8 minOf (f64x8 a, f64x8 b) noexcept  { return selectLess (b, a, b, a); }
KVNB_INLINE f64x8 maxOf (f64x8 a, f64x8 b) noexcept  { return selectLess (a, b, b, a); }

KVNB_INLINE f64x8 absOf (f64x8 x) noexcept
{
    return (f64x8) ((i64x8) x & static_cast<long long> (0x7fffffffffffffffull));
}

KVNB_INLINE f64x8 flush (f64x8 x, double limit) noexcept
{
    const auto tiny = _mm512_cmp_pd_mask ((__m512d) absOf (x), _mm512_set1_pd (limit), _CMP_LT_OQ);
    return (f64x8) _mm512_mask_mov_pd ((__m512d) x, tiny, _mm512_setzero_pd());
}

KVNB_INLINE f32x8 flushFloats (f32x8 x, float floor) noexcept
{
    const auto magnitude = (f32x8) ((i32x8) x & 0x7fffffff);
    const auto below = magnitude < f32x8 { floor, floor, floor, floor, floor, floor, floor, floor };
    return (f32x8) ((i32x8) x & ~below);
}

KVNB_INLINE f64x8 gather (const float* base, i32x8 index) noexcept
{
    return toDouble ((f32x8) _mm256_i32gather_ps (base, (__m256i) index, 4));
}

KVNB_INLINE f64x8 gather (const double* base, i32x8 index) noexcept
{
    return (f64x8) _mm512_i32gather_pd ((__m256i) index, base, 8);
}
#if ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

KVNB_INLINE bool allEqual (f64x8 a, f64x8 b) noexcept
{
    return _mm512_cmp_pd_mask ((__m512d) a, (__m512d) b, _CMP_EQ_OQ) == 0xFF;
}

KVNB_INLINE bool steps (f64x8 x, double step) noexcept
{
    const auto expected = f64x8 { x[0], x[0], x[0], x[0], x[0], x[0], x[0], x[0] }
                        + f64x8 { 0.0, step, 2.0 * step, 3.0 * step, 4.0 * step, 5.0 * step, 6.0 * step, 7.0 * step };
    return allEqual (x, expected);
}

/** The rows of an eight by eight block of floats or doubles as its columns: pairs
    of rows interleaved, then pairs of pairs, then the halves. */
template <typename V>
KVNB_INLINE void transposeEight (const V* row, V* column) noexcept
{
    V t[8], u[8];

    for (int i = 0; i < 8; i += 2)
    {
        t[i] = __builtin_shufflevector (row[i], row[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[i + 1] = __builtin_shufflevector (row[i], row[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }

    for (int i = 0; i < 8; i += 4)
        for (int j = 0; j < 2; ++j)
        {
            u[i + j] = __builtin_shufflevector (t[i + j], t[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[i + j + 2] = __builtin_shufflevector (t[i + j], t[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }

    for (int j = 0; j < 4; ++j)
    {
        column[j] = __builtin_shufflevector (u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        column[j + 4] = __builtin_shufflevector (u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

KVNB_INLINE void transpose (const f32x8* row, f32x8* column) noexcept   { transposeEight (row, column); }
KVNB_INLINE void transpose (const f64x8* row, f64x8* column) noexcept   { transposeEight (row, column); }
#endif


/** Sylvester order: entry (k, r) of the Hadamard matrix is -1 to the number of
    bits k and r share. */
constexpr bool hadamardNegative (int k, int r) noexcept
{
    return __builtin_parity (static_cast<unsigned> (k & r)) != 0;
}

KVNB_INLINE int lesser (int a, int b) noexcept          { return a < b ? a : b; }
KVNB_INLINE double lesser (double a, double b) noexcept { return a < b ? a : b; }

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

/** What a vector of doubles of one width is made of, and how to build one: the
    kernels written for any width take these. */
template <typename V>
struct Lanes;

#define KVNB_MEMBER __attribute__ ((always_inline)) static

template <>
struct Lanes<f64x4>
{
    using Floats = f32x4;
    using Ints = i32x4;
    static constexpr int count = 4;

    KVNB_MEMBER f64x4 splat (double x) noexcept         { return f64x4 { x, x, x, x }; }
    KVNB_MEMBER f32x4 splat (float x) noexcept          { return f32x4 { x, x, x, x }; }
    KVNB_MEMBER i32x4 splat (int x) noexcept            { return i32x4 { x, x, x, x }; }
    KVNB_MEMBER i32x4 numbers() noexcept                { return i32x4 { 0, 1, 2, 3 }; }
    KVNB_MEMBER f64x4 load (const float* p) noexcept    { return loadFloats (p); }

    KVNB_MEMBER f64x4 load (const double* p) noexcept
    {
        f64x4 v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
};

#if KVNB_DOUBLES_PER_REGISTER == 8
template <>
struct Lanes<f64x8>
{
    using Floats = f32x8;
    using Ints = i32x8;
    static constexpr int count = 8;

    KVNB_MEMBER f64x8 splat (double x) noexcept         { return f64x8 { x, x, x, x, x, x, x, x }; }
    KVNB_MEMBER f32x8 splat (float x) noexcept          { return f32x8 { x, x, x, x, x, x, x, x }; }
    KVNB_MEMBER i32x8 splat (int x) noexcept            { return i32x8 { x, x, x, x, x, x, x, x }; }
    KVNB_MEMBER i32x8 numbers() noexcept                { return i32x8 { 0, 1, 2, 3, 4, 5, 6, 7 }; }
    KVNB_MEMBER f64x8 load (const float* p) noexcept    { return toDouble ((f32x8) _mm256_loadu_ps (p)); }

    KVNB_MEMBER f64x8 load (const double* p) noexcept
    {
        f64x8 v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
};

/** The widest register of doubles the kernels take: what a kernel written for any
    width runs on. */
using Doubles = f64x8;
#else
using Doubles = f64x4;
#endif

#undef KVNB_MEMBER
