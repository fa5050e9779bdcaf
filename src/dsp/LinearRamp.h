#pragma once

namespace kvnb
{

/** A value that moves to each new setting in a straight line over a fixed number
    of samples, then holds that setting exactly.

    The last step of a move lands on the new setting itself, so a control that
    stops moving is back on the very constant the code used before it moved, with
    no threshold to snap at. Every step counts samples from the start of its move,
    so the path is the same however the host cuts its blocks. A new setting that
    arrives during a move starts a fresh move from the value in force.
*/
struct LinearRamp
{
    double value = 0.0;     // in force after the last sample taken
    double target = 0.0;
    double from = 0.0;      // where the current move started
    int length = 1;         // samples one move takes
    int done = 1;           // samples of the current move taken; length once arrived
    double step = 1.0;      // 1 / length

    /** Sets the length of a move and arrives at once. */
    void setLength (int samples) noexcept
    {
        length = samples > 0 ? samples : 1;
        step = 1.0 / static_cast<double> (length);
        snapTo (target);
    }

    /** The value after sample taken of a move (1 ... length - 1), the same
        arithmetic wherever it is asked for. */
    static double between (double from, double target, int taken, double step) noexcept
    {
        return from + (target - from) * (static_cast<double> (taken) * step);
    }

    /** Takes a setting at once, without a move. */
    void snapTo (double newTarget) noexcept
    {
        value = from = target = newTarget;
        done = length;
    }

    /** Starts a move to a new setting; the same setting again changes nothing. */
    void moveTo (double newTarget) noexcept
    {
        if (newTarget == target)
            return;

        from = value;
        target = newTarget;
        done = 0;
    }

    /** Either moves from the value in force, or takes the setting at once. */
    void set (double newTarget, bool atOnce) noexcept
    {
        if (atOnce)
            snapTo (newTarget);
        else
            moveTo (newTarget);
    }

    bool isMoving() const noexcept      { return done < length; }
    int remaining() const noexcept      { return length - done; }

    /** The value for the next sample. */
    double next() noexcept
    {
        if (done < length)
        {
            ++done;
            value = done == length ? target : between (from, target, done, step);
        }

        return value;
    }

    /** The values for the next numSamples samples: what next() gives, in one pass. */
    void fill (double* path, int numSamples) noexcept
    {
        const int moving = numSamples < length - done ? numSamples : length - done;
        const int first = done;

        for (int n = 0; n + 1 < moving; ++n)
            path[n] = between (from, target, first + n + 1, step);

        done += moving;

        if (moving > 0)
            value = done == length ? target : between (from, target, done, step);

        for (int n = moving > 0 ? moving - 1 : 0; n < numSamples; ++n)
            path[n] = value;
    }
};

} // namespace kvnb
