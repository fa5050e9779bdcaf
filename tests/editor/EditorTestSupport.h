#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/DesktopScale.h"
#include "editor/UiScale.h"
#include "editor/WindowSize.h"
#include "ui/ComponentProperties.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>

namespace kvtest
{

/** A processor and its editor as a host opens it, on a 1280 × 800 screen unless a test says otherwise. */
class EditorTest : public ::testing::Test
{
protected:
    using Area = std::optional<juce::Rectangle<int>>;

    void TearDown() override    { closeEditor(); }

    KorvaneNimbrelEditor& openEditor()
    {
        closeEditor();
        auto* created = processor.createEditorIfNeeded();
        editor.reset (created);
        auto* ours = dynamic_cast<KorvaneNimbrelEditor*> (created);
        EXPECT_NE (nullptr, ours) << "createEditor returned another kind of editor";
        return *ours;
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    /** The first component of the type below the root, in child order, whose hint identifier is the one given. */
    template <typename Type = juce::Component>
    static Type* find (juce::Component& root, const juce::String& hintId)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && kvui::hintIdOf (*child) == hintId)
                return typed;

            if (auto* found = find<Type> (*child, hintId))
                return found;
        }

        return nullptr;
    }

    /** Every component of the type below the root. */
    template <typename Type>
    static juce::Array<Type*> all (juce::Component& root)
    {
        juce::Array<Type*> result;

        for (auto* child : root.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                result.add (typed);

            result.addArray (all<Type> (*child));
        }

        return result;
    }

    juce::TextButton& button (const juce::String& hintId)
    {
        auto* b = find<juce::TextButton> (*editor, hintId);
        jassert (b != nullptr);
        return *b;
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto* p = processor.getParameters().getParameter (id);
        ASSERT_NE (nullptr, p) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    float parameterValue (const juce::String& id)
    {
        return processor.getParameters().getRawParameterValue (id)->load();
    }

    /** The meter values as the audio thread would publish them. */
    kvnb::MeterValues& published()    { return const_cast<kvnb::MeterValues&> (processor.getMeterValues()); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    kvedit::ScopedUserAreaOverride screen { [this] { return userArea; } };
    juce::TemporaryFile scaleFile;                                  // the user's own scale stays untouched
    kvedit::ScopedUiScaleFile scaleSetting { scaleFile.getFile() };
    float desktopScale = 1.0f;                                      // whatever the machine's desktop says
    kvedit::ScopedDesktopScaleOverride desktopOverride { [this] { return desktopScale; } };
    Area userArea = juce::Rectangle<int> (0, 0, 1280, 800);
    KorvaneNimbrelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace kvtest
