// Reads the built LV2 bundles with lilv, as an LV2 host reads them, and checks the scale
// points of every choice: a host's menu must set the choice its label names. With
// KVNB_LV2_PATH set, the bundles of that folder (an installation) are read instead.
#include "FactoryPresets.h"

#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
    // Ties a plug-in's URI to the folder of its bundle. The path carries no trailing slash; the
    // functions that load a bundle add it themselves.
    struct Bundle
    {
        const char* uri;
        std::string path;
    };

    // Keeps only the folder name of the built path and puts it under the installation folder:
    // "/build/Nimbrel.lv2" with the variable set to "/usr/lib/lv2" gives
    // "/usr/lib/lv2/Nimbrel.lv2". A built path without any slash is taken whole, since npos + 1
    // wraps round to 0.
    std::string bundlePath (const std::string& built)
    {
        const auto* installed = std::getenv ("KVNB_LV2_PATH");

        // A variable that is set but empty counts as unset, so the paths from the build still
        // apply.
        if (installed == nullptr || *installed == '\0')
            return built;

        return std::string (installed) + "/" + built.substr (built.find_last_of ('/') + 1);
    }

    // The paths are macros that the build must define. One macro, the 714 one, switches on all
    // three surround bundles, so the build has to define the three together.
    std::vector<Bundle> bundles()
    {
        return { { "https://korvane.audio/plugins/nimbrel",     bundlePath (KVNB_LV2_KorvaneNimbrel) },
                #ifdef KVNB_LV2_KorvaneNimbrel714
                 { "https://korvane.audio/plugins/nimbrel-51",  bundlePath (KVNB_LV2_KorvaneNimbrel51) },
                 { "https://korvane.audio/plugins/nimbrel-712", bundlePath (KVNB_LV2_KorvaneNimbrel712) },
                 { "https://korvane.audio/plugins/nimbrel-714", bundlePath (KVNB_LV2_KorvaneNimbrel714) },
                #endif
               };
    }

    struct ScalePoint
    {
        std::string label;
        double value;
    };

    // A parameter's range beside its menu entries. Both are read separately from the data, so that
    // the test can hold one against the other.
    struct Choice
    {
        double minimum = 0.0, maximum = 0.0;
        std::vector<ScalePoint> points;   // in order of value
    };

    // Owns one lilv world and reads choices or presets out of it. Plug-ins and collection items
    // reached through lilv are borrowed; nodes returned by uri and by lilv_world_get belong to the
    // caller and must be freed before the world goes.
    class World
    {
    public:
        World() : world (lilv_world_new()) {}
        ~World()   { lilv_world_free (world); }

        LilvNode* uri (const char* text)   { return lilv_new_uri (world, text); }

        // Returns -1.0e9 when the property is missing. A default of 0 would pass for a real
        // minimum, whereas this value lies far outside the ranges compared here and makes the
        // expectation fail. The value node may be null when it is freed, which lilv accepts.
        double number (const LilvNode* subject, const char* predicate)
        {
            auto* key = uri (predicate);
            auto* value = lilv_world_get (world, subject, key, nullptr);
            const auto result = value != nullptr ? (double) lilv_node_as_float (value) : -1.0e9;
            lilv_node_free (value);
            lilv_node_free (key);
            return result;
        }

        /** Every plug-in parameter that lists scale points, by its short id. */
        std::map<std::string, Choice> choicesOf (const Bundle& bundle)
        {
            // The slash matters: lilv expects a bundle URI to name a directory and to end in one.
            auto* bundleUri = lilv_new_file_uri (world, nullptr, (bundle.path + "/").c_str());
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);

            std::map<std::string, Choice> choices;
            auto* pluginUri = uri (bundle.uri);
            // The plug-in belongs to the world and is not freed here. It is null when the bundle
            // did not load or holds another URI; the map then stays empty and the caller's size
            // check reports it.
            const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);

            if (plugin != nullptr)
            {
                // The parameters live in the plug-in's data file, which lilv reads on demand.
                lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));

                // The plug-in names its parameters as objects of patch:writable, so the search
                // runs from the plug-in to each parameter and from there to its scale points.
                auto* writable = uri ("http://lv2plug.in/ns/ext/patch#writable");
                auto* scalePoint = uri ("http://lv2plug.in/ns/lv2core#scalePoint");
                auto* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
                auto* value = uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
                auto* parameters = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

                LILV_FOREACH (nodes, i, parameters)
                {
                    const auto* parameter = lilv_nodes_get (parameters, i);
                    auto* points = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);

                    // Continuous parameters have no scale points and never enter the map, so its
                    // size is the number of choices alone.
                    if (lilv_nodes_size (points) > 0)
                    {
                        // The short id is what follows the last colon: a URI ending in
                        // "nimbrel:zoneLink" gives "zoneLink".
                        const std::string id = lilv_node_as_uri (parameter);
                        auto& choice = choices[id.substr (id.find_last_of (':') + 1)];
                        choice.minimum = number (parameter, "http://lv2plug.in/ns/lv2core#minimum");
                        choice.maximum = number (parameter, "http://lv2plug.in/ns/lv2core#maximum");

                        LILV_FOREACH (nodes, j, points)
                        {
                            const auto* point = lilv_nodes_get (points, j);
                            auto* text = lilv_world_get (world, point, label, nullptr);
                            auto* number = lilv_world_get (world, point, value, nullptr);
                            // Label and value are copied out here, before the nodes that hold them
                            // are freed below. A missing label becomes an empty string and a
                            // missing value -1.0e9, so an incomplete point stays in the list and
                            // fails the comparison.
                            choice.points.push_back ({ text != nullptr ? lilv_node_as_string (text) : "",
                                                       number != nullptr ? (double) lilv_node_as_float (number) : -1.0e9 });
                            lilv_node_free (text);
                            lilv_node_free (number);
                        }

                        // RDF data has no order of its own. Sorting by value lets the test compare
                        // point i with label i.
                        std::sort (choice.points.begin(), choice.points.end(),
                                   [] (const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
                    }

                    lilv_nodes_free (points);
                }

                lilv_nodes_free (parameters);
                for (auto* node : { writable, scalePoint, label, value })
                    lilv_node_free (node);
            }

            lilv_node_free (pluginUri);
            return choices;
        }

        // What a host shows of a preset. A text that the bundle lacks is left empty, which is how
        // the test recognises a preset without a comment.
        struct Preset
        {
            std::string label, comment;
        };

        /** The presets a host lists for the plug-in, in the order of their URIs. */
        std::vector<Preset> presetsOf (const Bundle& bundle)
        {
            auto* bundleUri = lilv_new_file_uri (world, nullptr, (bundle.path + "/").c_str());
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);

            // The URI is kept beside each preset only for the sort, and dropped from the result.
            std::vector<std::pair<std::string, Preset>> found;
            auto* pluginUri = uri (bundle.uri);
            const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);

            if (plugin != nullptr)
            {
                auto* presetClass = uri ("http://lv2plug.in/ns/ext/presets#Preset");
                auto* label = uri ("http://www.w3.org/2000/01/rdf-schema#label");
                auto* comment = uri ("http://www.w3.org/2000/01/rdf-schema#comment");
                // Finds the presets that declare they apply to this plug-in. The collection is
                // owned here and freed after the loop.
                auto* presets = lilv_plugin_get_related (plugin, presetClass);

                LILV_FOREACH (nodes, i, presets)
                {
                    const auto* preset = lilv_nodes_get (presets, i);
                    // Loads the data the manifest refers to for this preset; it has to come before
                    // the label and the comment are asked for.
                    lilv_world_load_resource (world, preset);
                    auto* text = lilv_world_get (world, preset, label, nullptr);
                    auto* note = lilv_world_get (world, preset, comment, nullptr);
                    found.push_back ({ lilv_node_as_uri (preset),
                                       { text != nullptr ? lilv_node_as_string (text) : "",
                                         note != nullptr ? lilv_node_as_string (note) : "" } });
                    lilv_node_free (text);
                    lilv_node_free (note);
                }

                lilv_nodes_free (presets);
                for (auto* node : { presetClass, label, comment })
                    lilv_node_free (node);
            }

            lilv_node_free (pluginUri);
            // The order is that of text, not of numbers: "preset10" would come before "preset2".
            // The test relies on it matching the order of the preset table.
            std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            std::vector<Preset> result;
            for (auto& entry : found)
                result.push_back (entry.second);

            return result;
        }

    private:
        LilvWorld* world;
    };

    // The menu of the preset parameter: the factory names in table order, then "Custom" last. With
    // five factory presets, "Custom" is choice 5.
    std::vector<std::string> presetLabels()
    {
        std::vector<std::string> labels;

        for (const auto& preset : kvnb::kPresets)
            labels.emplace_back (preset.name);

        labels.emplace_back ("Custom");
        return labels;
    }
}

TEST (Lv2Bundle, EveryScalePointSitsAtItsChoiceOnTheParameterRange)
{
    const std::vector<std::string> offOn { "Off", "On" };
    // Keyed by the short id that choicesOf cuts out of the URI, with labels in order of value. A
    // parameter that gains or loses a menu must be entered or removed here, or the size check
    // below fails.
    const std::map<std::string, std::vector<std::string>> expectedLabels
    {
        { "preset", presetLabels() },
        { "lfeMode", { "Mute", "Bypass" } },
        { "zoneLink", offOn }, { "surroundPreDelayLink", offOn }, { "duckerOn", offOn },
        { "bypass", offOn }, { "binauralPreview", offOn }, { "clarityGuard", offOn },
    };

    for (const auto& bundle : bundles())
    {
        SCOPED_TRACE (bundle.path);
        // A fresh world for each bundle, so nothing loaded for one plug-in can answer for the
        // next.
        World world;
        const auto choices = world.choicesOf (bundle);
        ASSERT_EQ (choices.size(), expectedLabels.size()) << "no plug-in " << bundle.uri << " or other choices";

        for (const auto& [id, choice] : choices)
        {
            SCOPED_TRACE (id);
            // Stops before at(), which would throw for an id that is not in the table.
            ASSERT_EQ (expectedLabels.count (id), 1u);
            const auto& labels = expectedLabels.at (id);
            // The loop below indexes the points by label, so the counts must agree first.
            ASSERT_EQ (choice.points.size(), labels.size());

            // Choice i is the plain value i: the range runs from 0 to the last index.
            EXPECT_EQ (choice.minimum, 0.0);
            // Six preset labels ask for a maximum of 5, an on/off pair for 1.
            EXPECT_EQ (choice.maximum, double (labels.size() - 1));

            for (size_t i = 0; i < labels.size(); ++i)
            {
                std::cout << bundle.uri << "  " << id << "  " << choice.points[i].value << "  \"" << choice.points[i].label << "\"\n";
                EXPECT_EQ (choice.points[i].label, labels[i]);
                EXPECT_EQ (choice.points[i].value, double (i));
            }
        }
    }
}

TEST (Lv2Bundle, HostsListTheFiveFactoryPresetsByNameAsFactoryPresets)
{
    for (const auto& bundle : bundles())
    {
        SCOPED_TRACE (bundle.path);
        World world;
        const auto presets = world.presetsOf (bundle);
        // Must stop the test on a mismatch, because the loop compares each preset with the table
        // entry of the same index.
        ASSERT_EQ (presets.size(), size_t (kvnb::kNumFactoryPresets));

        // A preset without a comment is one the user saved, and Ardour offers to delete it.
        for (size_t i = 0; i < presets.size(); ++i)
        {
            EXPECT_EQ (presets[i].label, kvnb::kPresets[i].name);
            EXPECT_FALSE (presets[i].comment.empty()) << presets[i].label;
        }
    }
}
