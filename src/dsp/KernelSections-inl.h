// Section chains: biquad sections in series and one-pole shadows on many signals
// at once, four signals as the lanes of a register, several groups side by side.
// Included inside the namespace of one instruction set's kernels.

/** Coefficients and states of a register of section chains side by side. */
template <typename V>
struct SectionGroup
{
    V gain, first[5], second[5];
    V s1, s2, t1, t2;            // the first section's states, then the second's
};

/** One sample of a group: what BiquadState::process does in each lane, for the
    first section and then, when there is one, the second. */
template <bool bothSections, typename V>
KVNB_INLINE V sectionStep (SectionGroup<V>& g, V in, bool residual, double cut) noexcept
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

    return residual ? in - Lanes<V>::splat (cut) * out : out;
}

/** Up to three registers of chains from lanes on, the groups stepping side by side.
    With a fixed number of groups every state can stay in a register; with two
    doubles a register they cannot, and a count known only at run time serves as well. */
template <bool bothSections, int fixedGroups, typename V>
KVNB_INLINE void sectionPass (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    using L = Lanes<V>;
    using Floats = typename L::Floats;
    constexpr int width = L::count;
    constexpr size_t size = 3, laneCount = static_cast<size_t> (width);
    const int groups = fixedGroups > 0 ? fixedGroups : lesser ((numLanes + width - 1) / width, 3);
    SectionLane* lane[size][laneCount];
    int count[size];
    SectionGroup<V> group[size];

    for (int g = 0; g < groups; ++g)
    {
        // Missing chains repeat the group's last one into lanes that are never stored.
        const int first = width * g;
        count[g] = lesser (numLanes - first, width);

        for (int k = 0; k < width; ++k)
        {
            auto* l = lane[g][k] = &lanes[first + lesser (k, count[g] - 1)];
            const double firstCoefficients[] = { l->first.b0, l->first.b1, l->first.b2, l->first.a1, l->first.a2 };
            const double secondCoefficients[] = { l->second.b0, l->second.b1, l->second.b2, l->second.a1, l->second.a2 };
            group[g].gain[k] = l->gain;
            group[g].s1[k] = l->firstState->s1;
            group[g].s2[k] = l->firstState->s2;
            group[g].t1[k] = bothSections ? l->secondState->s1 : 0.0;
            group[g].t2[k] = bothSections ? l->secondState->s2 : 0.0;

            for (int i = 0; i < 5; ++i)
            {
                group[g].first[i][k] = firstCoefficients[i];
                group[g].second[i][k] = secondCoefficients[i];
            }
        }
    }

    int n = 0;

    // A register of samples of each chain loaded and stored as rows, turned into
    // columns of one sample each; the groups take turns sample by sample. (Reached
    // through the lanes: a copy of the signal pointers would be reloaded after every store.)
    for (; n + width <= numSamples; n += width)
    {
        Floats column[size][laneCount];

        for (int g = 0; g < groups; ++g)
        {
            Floats row[laneCount];

            for (int k = 0; k < width; ++k)
                __builtin_memcpy (&row[k], lane[g][k]->signal + n, sizeof row[k]);

            transpose (row, column[g]);
        }

        for (int i = 0; i < width; ++i)
            for (int g = 0; g < groups; ++g)
                column[g][i] = toFloat (sectionStep<bothSections> (group[g], toDouble (column[g][i]), residual, cut));

        for (int g = 0; g < groups; ++g)
        {
            Floats row[laneCount];
            transpose (column[g], row);

            for (int k = 0; k < count[g]; ++k)
                __builtin_memcpy (lane[g][k]->signal + n, &row[k], sizeof row[k]);
        }
    }

    for (; n < numSamples; ++n)
        for (int g = 0; g < groups; ++g)
        {
            Floats in;

            for (int k = 0; k < width; ++k)
                in[k] = lane[g][k]->signal[n];

            const auto y = toFloat (sectionStep<bothSections> (group[g], toDouble (in), residual, cut));

            for (int k = 0; k < count[g]; ++k)
                lane[g][k]->signal[n] = y[k];
        }

    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < count[g]; ++k)
        {
            lane[g][k]->firstState->s1 = group[g].s1[k];
            lane[g][k]->firstState->s2 = group[g].s2[k];

            if (bothSections)
            {
                lane[g][k]->secondState->s1 = group[g].t1[k];
                lane[g][k]->secondState->s2 = group[g].t2[k];
            }
        }
}

/** Each chain's recurrence is a long dependency, so several independent groups
    of chains step side by side and fill each other's gaps. */
#if KVNB_DOUBLES_PER_REGISTER == 2
template <bool bothSections>
KVNB_INLINE void sectionsOf (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    for (int base = 0; base < numLanes; base += 12)
        sectionPass<bothSections, 0, f64x4> (lanes + base, numLanes - base, numSamples, residual, cut);
}
#else
template <bool bothSections>
KVNB_INLINE void sectionsOf (SectionLane* lanes, int numLanes, int numSamples, bool residual, double cut) noexcept
{
    // A few chains take four lanes a register: their steps are as long in any width.
    constexpr int wide = Lanes<Doubles>::count;

    for (int base = 0; base < numLanes; base += 3 * wide)
    {
        const int remaining = numLanes - base;

        if (remaining > 2 * wide)
            sectionPass<bothSections, 3, Doubles> (lanes + base, remaining, numSamples, residual, cut);
        else if (remaining > wide)
            sectionPass<bothSections, 2, Doubles> (lanes + base, remaining, numSamples, residual, cut);
        else if (remaining <= 4)
            sectionPass<bothSections, 1, f64x4> (lanes + base, remaining, numSamples, residual, cut);
        else if constexpr (wide > 4)
            sectionPass<bothSections, 1, Doubles> (lanes + base, remaining, numSamples, residual, cut);
    }
}
#endif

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
    constexpr int groupsPerPass = KVNB_DOUBLES_PER_REGISTER == 2 ? 2 : 3;

    for (int base = 0; base < numLanes; base += 4 * groupsPerPass)
    {
        const int groups = lesser ((numLanes - base + 3) / 4, groupsPerPass);

        ShadowLane* lane[groupsPerPass][4];
        float* signal[groupsPerPass][4];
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
                signal[g][k] = l->signal;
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

        columnPass<true> (signal, count, groups, numSamples, step);

        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < count[g]; ++k)
                *lane[g][k]->state = state[g][k];
    }
}
