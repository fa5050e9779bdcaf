#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// Waits on the message loop for what the tests check. A wait of fixed length fails on a loaded
// machine (a 2-core runner beside other builds) although the code is right: a test waits for the
// condition it needs, with a deadline long enough for such a machine, and a test that shows that
// something does not happen counts timer ticks, not milliseconds.
namespace kvtest
{
    /** Long enough for anything the message loop brings on a loaded machine. */
    constexpr int loadedMachineDeadlineMs = 20000;

    /** Runs the message loop until the condition holds, for at most the deadline; whether it came
        true. The condition is looked at between turns of the loop, so it may also do what each turn
        needs (play a block); the answer is the look that ended the wait. */
    inline bool runUntil (const std::function<bool()>& condition, int deadlineMs = loadedMachineDeadlineMs)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= giveUp)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Runs the message loop until everything posted before the call has been delivered: a
        button's click, an attachment's or an async updater's message. The queue keeps its order,
        so a message of our own arriving means the earlier ones have. */
    inline bool deliverPostedMessages()
    {
        // Shared, so a message delivered after a missed deadline still has its flag to set.
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        return runUntil ([delivered] { return delivered->load(); });
    }

    /** Clicks a button as a user or the keyboard does: the framework posts the click, and this
        waits until it has arrived. */
    inline bool click (juce::Button& button)
    {
        button.triggerClick();
        return deliverPostedMessages();
    }

    /** Runs the message loop until a timer of the given period, started now, has fired the given
        number of times: how a test waits to show that a timer leaves something alone. Every timer
        of that period or a shorter one fires in between, on a loaded machine too, where a fixed
        number of milliseconds may pass with no tick at all. */
    inline bool runForTimerPeriods (int periodMs, int periods)
    {
        struct Probe : juce::Timer
        {
            void timerCallback() override   { ++fired; }
            int fired = 0;
        };

        Probe probe;
        probe.startTimer (periodMs);
        return runUntil ([&probe, periods] { return probe.fired >= periods; });
    }
}
