// The stages of a piece, one call each, for the benchmarks that time them apart.
#pragma once

#include "dsp/NimbrelEngine.h"

#include <array>
#include <chrono>
#include <cstddef>

namespace kvnb
{

/** Runs the stages of a piece in the engine's order, timing each. */
struct NimbrelEngineStageAccess
{
    // The position of a name is its stage number in runPiece's switch, and EngineStageBench.cpp
    // tests for number 7, so a stage added or moved has to change in all three places.
    static constexpr const char* stageNames[] = {
        "copy-in", "early reflections", "zone inputs", "ducker", "zone networks", "zone shaping",
        "crossfeed", "clarity band", "ducking and C80", "pre-delays", "output", "end of piece"
    };

    static constexpr int numStages = static_cast<int> (sizeof (stageNames) / sizeof (stageNames[0]));

    /** One piece from channel offset 0; seconds[stage] receives the time each stage took. */
    static void runPiece (NimbrelEngine& e, float* const* channels, int length, double* seconds)
    {
        // The work from here to the loop is needed by the piece but counted in no stage's time.
        e.glides.advance (length);
        e.earlyReflections.beginPiece();
        e.shaping.beginPiece();

        // Made once, after the glides have advanced, and shared by the stages below.
        const auto settings = e.makePieceSettings();
        e.ducker.setSettings (e.params.duckerOn, e.params.duckerThresholdDb, e.params.duckerDepthDb);

        // Entries beyond the engine's channel count stay null.
        std::array<float*, kMaxChannels> out {};

        for (int c = 0; c < e.numChannels; ++c)
            out[static_cast<size_t> (c)] = channels[c];

        for (int stage = 0; stage < numStages; ++stage)
        {
            // Each figure also holds the switch and about one clock read, which weighs most on the
            // shortest stages.
            const auto start = std::chrono::steady_clock::now();

            switch (stage)
            {
                case 0:  e.copyIn (out.data(), length); break;
                case 1:  e.runEarlyReflections (length); break;
                case 2:  e.mixZoneInputs (length); break;
                case 3:  e.runDucker (settings, length); break;
                case 4:  e.runZoneNetworks (length); break;
                case 5:  e.shapeZones (length); break;
                case 6:  e.crossfeed (settings, length); break;
                // With no guard cuts this slot times little more than the test itself.
                case 7:  if (settings.guardCuts) e.cutClarityBand (length); break;
                case 8:  e.duckAndMeasureClarity (settings, length); break;
                case 9:  e.runPreDelays (length); break;
                case 10: e.writeOutput (settings, out.data(), length); break;

                default:
                    // Stage 11, the last, closes what beginPiece opened on the early reflections
                    // and the shaping before the loop.
                    e.endPiece (settings, out.data(), length);

                    // The bypass crossfade runs only in a piece where that glide moved, and its
                    // time counts here.
                    if (e.glides.moved (GainGlides::bypass))
                        e.crossfadeBypass (out.data(), length);

                    e.earlyReflections.endPiece (length);
                    e.shaping.endPiece (length);
                    break;
            }

            // The caller's array needs room for numStages values, as every slot is written.
            seconds[stage] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    }
};

} // namespace kvnb
