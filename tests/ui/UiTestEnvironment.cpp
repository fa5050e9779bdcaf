// Components expect a message manager: repaints assert that the message thread
// holds it, and async updates need its queue. Some UI tests build widgets outside
// any fixture, so one is set up for the whole program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override      { juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override   { juceInitialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    };

    [[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
}
