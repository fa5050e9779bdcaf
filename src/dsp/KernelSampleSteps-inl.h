// Per-sample steps that the scalar table's loops and the vector kernels' last samples
// share, spelled once. Included inside the namespace of one instruction set's kernels
// (the scalar table's too), so every copy is compiled with its own file's flags.

/** Sample n of the ducked sums: each signal's late part ducked in place by the
    sample's gain, and the early and late sums over the signals in their order. */
static inline void duckAndSumAt (const float* const* x, const float* const* early, float* const* late, int numSignals,
                                 float gain, double dry, double wet, double* earlySums, double* lateSums, int n) noexcept
{
    double earlySum = 0.0, lateSum = 0.0;

    for (int c = 0; c < numSignals; ++c)
    {
        const auto ducked = gain * late[c][n];
        late[c][n] = ducked;
        earlySum += static_cast<double> (x[c][n]) * dry + 2.0 * static_cast<double> (early[c][n]) * wet;
        lateSum += 2.0 * static_cast<double> (ducked) * wet;
    }

    earlySums[n] = earlySum;
    lateSums[n] = lateSum;
}
