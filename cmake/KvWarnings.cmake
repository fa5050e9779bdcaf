# The warnings the project's own code is built with, and the framework kept quiet.
#
# Every target defined after this file is included gets the project's warnings (the
# options are set for this directory and all below it), so a new test or tool cannot
# miss them. The framework's code is kept out of them twice over: its headers are
# system headers, and its module sources are compiled with warnings off.
#
#   kvnb_quiet_framework_sources (dir)   the framework's module sources build with
#                                     warnings off in dir and every directory below it
#   kvnb_framework_headers_as_system (dir)   the framework's module targets defined in
#                                     dir hand their include folders out as system ones
#
# KVNB_WARNINGS_AS_ERRORS=ON turns the project's warnings into errors (CI's builds).

option (KVNB_WARNINGS_AS_ERRORS "Treat a warning in the project's own code as an error" OFF)

# -Wall and -Wextra, and beyond them what catches real faults in this code: numbers that
# change value or sign on the way between double, float and int (the engine computes in
# double and hands out float; buffers are indexed by size_t), names that hide others,
# virtuals that fail to override, helpers that escape their file, conditions that are
# always true or repeated. -Wextra also warns of a switch case falling through unmarked.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (kvnb_warnings
        -Wall -Wextra
        -Wpedantic                    # extensions another compiler would refuse
        -Wshadow                      # a local hiding a member or an outer variable
        -Wnon-virtual-dtor            # a class with virtual functions deleted through its base
        -Woverloaded-virtual          # a member that hides the base's virtual instead of overriding it
        -Wcast-qual                   # a cast that drops const
        -Wconversion                  # a double silently rounded to float, or a value narrowed
        -Wsign-conversion             # an index or count changing sign silently
        -Wformat=2                    # printf-style formats that cannot be checked
        -Wmissing-declarations        # a free function that should be static or in a header
        -Wredundant-decls             # the same thing declared twice
        -Wduplicated-cond             # the same condition twice in an if-else chain
        -Wduplicated-branches         # both branches of an if doing the same
        -Wlogical-op                  # && or || that is always true or false
        -Wzero-as-null-pointer-constant
        -Wextra-semi)
elseif (CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set (kvnb_warnings
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
        -Wconversion -Wsign-conversion -Wformat=2 -Wmissing-prototypes
        -Wzero-as-null-pointer-constant -Wextra-semi -Wimplicit-fallthrough)
endif()

if (KVNB_WARNINGS_AS_ERRORS AND kvnb_warnings)
    list (APPEND kvnb_warnings -Werror)
endif()

# The project is C++ throughout; several of these mean nothing to a C compiler.
add_compile_options ("$<$<COMPILE_LANGUAGE:CXX>:${kvnb_warnings}>")

# The module sources are the framework's own code: warnings off for them alone, in every
# directory below dir (source properties belong to the directory a target is defined in).
function (kvnb_quiet_framework_sources dir)
    set (dirs "")
    set (pending "${dir}")
    while (pending)
        list (POP_FRONT pending next)
        list (APPEND dirs "${next}")
        get_property (below DIRECTORY "${next}" PROPERTY SUBDIRECTORIES)
        list (APPEND pending ${below})
    endwhile()

    file (GLOB sources
        "${JUCE_MODULES_DIR}/*/*.cpp"
        "${JUCE_MODULES_DIR}/*/*.mm"
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/*.cpp")
    set_source_files_properties (${sources} DIRECTORY ${dirs} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()

function (kvnb_framework_headers_as_system dir)
    get_property (targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)
        if (target MATCHES "^juce_" AND type STREQUAL "INTERFACE_LIBRARY")
            set_property (TARGET ${target} PROPERTY SYSTEM TRUE)
        endif()
    endforeach()
endfunction()
