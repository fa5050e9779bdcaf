/*
 * Drives a hosted processor offline: blocks are pulled from a source, processed in place, scanned
 * for silence and pushed to a sink until the input and its tail are done. Progress is counted in
 * kept samples, and that one counter decides between input and silence, sizes the last block and
 * yields the tail length. The host is prepared before the first block and released after the last
 * meter reading.
 */
#include "Renderer.h"
#include "Interruption.h"

#include <cmath>
#include <ctime>

namespace kvnb::render
{

namespace
{
    /** CPU time of the calling thread, so sleeping in the message loop does not count. */
    double threadCpuSeconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
    }

    void trackPeaks (const juce::AudioBuffer<float>& block, int numSamples, std::vector<float>& peaks)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            // The maximum carries over from block to block, so peaks must already hold an entry
            // for each channel.
            auto& peak = peaks[static_cast<size_t> (c)];
            peak = std::max (peak, block.getMagnitude (c, 0, numSamples));
        }
    }
}

juce::Result render (OfflineHost& host, SignalSource& source, SignalSink& sink, double sampleRate,
                     int blockSize, const TailSetting& tail, ProgressBar& progress, RenderStatistics& statistics)
{
    const auto numChannels = host.getNumChannels();
    const auto inputLength = source.getLengthInSamples();
    // A negative fixed tail counts as none, so the output limit is never below the input length.
    // At 48 kHz the automatic limit is 12.5 * 48000 = 600000 samples.
    const auto tailLimit = static_cast<juce::int64> (std::llround ((tail.automatic ? TailSetting::kAutoTailLimitSeconds
                                                                                   : std::max (0.0, tail.seconds)) * sampleRate));
    const auto outputLimit = inputLength + tailLimit;
    const auto silence = static_cast<float> (std::pow (10.0, TailSetting::kSilenceDbfs / 20.0));
    const auto holdSamples = static_cast<juce::int64> (std::llround (TailSetting::kSilenceHoldSeconds * sampleRate));

    statistics = {};
    statistics.inputSamples = inputLength;
    statistics.inputPeak.assign (static_cast<size_t> (numChannels), 0.0f);
    statistics.outputPeak.assign (static_cast<size_t> (numChannels), 0.0f);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    const auto startWallMs = juce::Time::getMillisecondCounterHiRes();

    host.prepare (sampleRate, blockSize);
    // With an empty input the check at the end of the loop never fires, so this reading is the one
    // that stays.
    statistics.metersAtInputEnd = host.readMeters();

    juce::int64 done = 0;
    juce::int64 quietRun = 0;
    bool finished = false;

    while (done < outputLimit && ! finished)
    {
        if (interruption::requested())
        {
            progress.finish();
            host.release();
            return juce::Result::fail ("interrupted; nothing was written");
        }

        const auto numSamples = static_cast<int> (std::min<juce::int64> (blockSize, outputLimit - done));
        auto cpu = threadCpuSeconds();

        // The block in which the input runs out is requested at full size, so the source has to
        // zero the part past its end, as BufferSource does.
        if (done < inputLength)
        {
            auto read = source.read (block, numSamples);

            if (read.failed())
                return read;
        }
        else
        {
            block.clear();
        }

        auto now = threadCpuSeconds();
        statistics.fileCpuSeconds += now - cpu;
        cpu = now;

        // A block of exactly this many samples, like the last short block a host sends.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, numSamples);
        // Must come before processBlock, which replaces the input with the output in the same
        // memory.
        trackPeaks (view, numSamples, statistics.inputPeak);
        host.processBlock (view);

        now = threadCpuSeconds();
        statistics.processingCpuSeconds += now - cpu;
        cpu = now;

        // Quiet means every channel below the silence level; the automatic tail
        // ends once it has been quiet long enough after the input.
        auto keep = numSamples;

        if (tail.automatic)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                bool loud = false;

                for (int c = 0; c < numChannels && ! loud; ++c)
                    loud = std::abs (view.getSample (c, i)) >= silence;

                // The run carries across blocks and also counts during the input, so an output
                // already quiet for 0.25 s (12000 samples at 48 kHz) when the input ends gets no
                // tail.
                quietRun = loud ? 0 : quietRun + 1;

                if (done + i + 1 >= inputLength && quietRun >= holdSamples)
                {
                    keep = i + 1;
                    finished = true;
                    break;
                }
            }
        }

        trackPeaks (view, keep, statistics.outputPeak);
        auto written = sink.write (view, keep);

        if (written.failed())
            return written;

        statistics.fileCpuSeconds += threadCpuSeconds() - cpu;
        done += keep;

        // True only for the block that reaches the end of the input; these meters may already
        // include the start of the tail.
        if (done >= inputLength && done - keep < inputLength)
            statistics.metersAtInputEnd = host.readMeters();

        progress.update (done);
    }

    progress.finish();
    statistics.metersAtEnd = host.readMeters();
    host.release();

    statistics.outputSamples = done;
    statistics.tailSeconds = static_cast<double> (done - inputLength) / sampleRate;
    // Also set when the last samples were quiet, but for less than the hold time.
    statistics.tailReachedLimit = tail.automatic && ! finished && tailLimit > 0;
    statistics.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startWallMs) * 0.001;
    return juce::Result::ok();
}

} // namespace kvnb::render
