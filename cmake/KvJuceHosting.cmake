# kvnb_add_juce_hosting ()
#
# Defines kvnb_juce_hosting once: the framework's modules with VST3 and LV2 hosting switched
# on, for the programs that load the built bundles the way a host does (the host tests, the
# click measurement). They share one compiled copy, apart from the plug-ins' shared code.
function (kvnb_add_juce_hosting)
    if (TARGET kvnb_juce_hosting)
        return()
    endif()

    kvnb_add_juce_modules (kvnb_juce_hosting
        MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
                juce_audio_basics juce_audio_formats juce_audio_processors
        DEFINITIONS
            JUCE_STANDALONE_APPLICATION=1
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_LV2=1
            JUCE_USE_CURL=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0
            JUCE_MODAL_LOOPS_PERMITTED=1)
endfunction()
