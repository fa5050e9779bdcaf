#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvui
{

/** What brands a panel: its colours, the product's name and subtitle and its mark. */
struct Product
{
    juce::Colour accent;        // panel background
    juce::Colour accentText;    // text, rules and mark on the panel
    juce::String nameLine1;
    juce::String nameLine2;     // may be empty
    juce::String subtitle;

    /** Draws the product's mark into a rectangle in a colour; may be empty. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)> mark;
};

/** This plug-in's brand. */
Product reverbProduct();

/** The reverb mark: a source, the floor, and reflections that decay along it. */
void drawReverbMark (juce::Graphics&, juce::Rectangle<float> area, juce::Colour);

/** The accent-coloured column down the editor's left edge with the maker's wordmark,
    the product name and the product's mark.
*/
class BrandPanel : public juce::Component
{
public:
    explicit BrandPanel (const Product&);
    ~BrandPanel() override;

    void paint (juce::Graphics&) override;

    /** True while the editor shows its compact page; the text moves up and shrinks. */
    void setCompact (bool);
    bool isCompact() const noexcept              { return compact; }

    const Product& getProduct() const noexcept   { return product; }

    /** The mark needs this much height to clear the text above it. */
    static constexpr int minimumHeightForMark = 361;

private:
    Product product;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrandPanel)
};

} // namespace kvui
