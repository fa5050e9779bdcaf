#pragma once

#include <juce_events/juce_events.h>

namespace kvnb::render
{

/** Runs the message loop between blocks, as a host's message thread would run
    beside its audio thread: timers and async updates of the processor get their
    turn. An idle turn of the loop sleeps for a millisecond, so between blocks it
    turns only when a few milliseconds have passed. */
class MessagePump
{
public:
    MessagePump();

    /** Lets pending messages run if the loop has not turned for a while. */
    void pumpIfDue();

    /** Runs the loop until every 33 ms timer has fired a few times, so the
        processor's preset timer has seen the latest parameter values. */
    void settle();

private:
    double lastPumpMs = 0.0;

    static constexpr double kPumpIntervalMs = 15.0;
    static constexpr int kSettleTicks = 3;
};

} // namespace kvnb::render
