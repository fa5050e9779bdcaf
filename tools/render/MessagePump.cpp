#include "MessagePump.h"

namespace kvnb::render
{

namespace
{
    /** A timer with the processor's own period. Timers of the same period fire in
        the same turn or one after the other, so once this one has ticked, the
        processor's timer has ticked too. */
    class TickCounter : private juce::Timer
    {
    public:
        TickCounter()            { startTimer (33); }
        ~TickCounter() override  { stopTimer(); }

        int getTicks() const noexcept   { return ticks; }

    private:
        void timerCallback() override   { ++ticks; }

        int ticks = 0;
    };
}

MessagePump::MessagePump()
    : lastPumpMs (juce::Time::getMillisecondCounterHiRes())
{
}

void MessagePump::pumpIfDue()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - lastPumpMs < kPumpIntervalMs)
        return;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    lastPumpMs = juce::Time::getMillisecondCounterHiRes();
}

void MessagePump::settle()
{
    TickCounter counter;
    const auto giveUpMs = juce::Time::getMillisecondCounterHiRes() + 5000.0;

    while (counter.getTicks() < kSettleTicks && juce::Time::getMillisecondCounterHiRes() < giveUpMs)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Anything the last tick posted (a preset switched to Custom notifies the listener).
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    lastPumpMs = juce::Time::getMillisecondCounterHiRes();
}

} // namespace kvnb::render
