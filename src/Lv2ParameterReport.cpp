#include "Lv2ParameterReport.h"

namespace kvnb
{

void reportParametersToLv2Host (juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    // Notifies the listeners without touching the value: setting a parameter to its own
    // normalised value could move a skewed one by a rounding step.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

} // namespace kvnb
