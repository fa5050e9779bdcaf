# kvnb_add_juce_modules (target MODULES module... [DEFINITIONS def...] [PLUGIN_DEFINITIONS def...])
#
# Compiles JUCE's modules once into a static library that every plug-in of the family links.
# juce_add_plugin would otherwise compile the modules into each plug-in's shared code again.
#
# JUCE's modules are interface libraries that carry their sources; linking them privately
# here keeps the sources in this library, while the headers, definitions and options are
# re-exported by hand (the headers as system headers) so consumers compile against the
# same configuration. DEFINITIONS
# become part of that configuration; PLUGIN_DEFINITIONS (the JucePlugin_* macros the module
# sources read) stay private, since each plug-in defines its own.
function (kvnb_add_juce_modules target)
    cmake_parse_arguments (ARG "" "" "MODULES;DEFINITIONS;PLUGIN_DEFINITIONS" ${ARGN})

    add_library (${target} STATIC)

    foreach (module IN LISTS ARG_MODULES)
        target_link_libraries (${target} PRIVATE juce::${module})
        target_include_directories (${target} SYSTEM INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options (${target} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_OPTIONS>)
    endforeach()

    # The image libraries juce_add_plugin links for juce_graphics.
    if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries (${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()

    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags)

    target_compile_definitions (${target}
        PUBLIC ${ARG_DEFINITIONS}
        PRIVATE JUCE_SHARED_CODE=1 ${ARG_PLUGIN_DEFINITIONS})

    # As in the plug-ins' shared code: only the wrappers' entry points are exported.
    set_target_properties (${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()
