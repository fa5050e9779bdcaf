// One message manager for the whole run: widgets repaint and post updates whenever their state
// changes, and without a message thread the framework asserts on each of those calls.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace
{
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override      { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override   { juceInit.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
}
