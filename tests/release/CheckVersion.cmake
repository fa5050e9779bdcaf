# The one version, as users meet it: the README, the changelog's first entry, every LV2
# bundle (as a release, which hosts list) and the renderer. Run by ctest as a script:
#   cmake -DVERSION=x.y.z -DREADME=... -DCHANGELOG=... -DLV2_BUNDLES=a|b|... -DRENDER=... -P CheckVersion.cmake

set (problems "")

string (REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" parts "${VERSION}")
set (minor "${CMAKE_MATCH_2}")
set (micro "${CMAKE_MATCH_3}")

# LV2 hosts may hide a development version: an odd minor or micro version, or minor 0.
math (EXPR minorOdd "${minor} % 2")
math (EXPR microOdd "${micro} % 2")
if (minor EQUAL 0 OR minorOdd OR microOdd)
    string (APPEND problems "${VERSION} reads as a development version to LV2 hosts\n")
endif()

file (READ "${README}" readme)
if (NOT readme MATCHES "Version ${VERSION}[^0-9]")
    string (APPEND problems "README.md does not name version ${VERSION}\n")
endif()

# Changes not yet released may gather under "## Unreleased" above it.
file (STRINGS "${CHANGELOG}" firstEntry REGEX "^## [0-9]" LIMIT_COUNT 1)
if (NOT firstEntry MATCHES "^## ${VERSION} \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
    string (APPEND problems "CHANGELOG.md's latest release is \"${firstEntry}\", not \"## ${VERSION} (YYYY-MM-DD)\"\n")
endif()

string (REPLACE "|" ";" bundles "${LV2_BUNDLES}")
foreach (bundle IN LISTS bundles)
    file (READ "${bundle}/dsp.ttl" turtle)
    if (NOT turtle MATCHES "lv2:minorVersion ${minor} ;" OR NOT turtle MATCHES "lv2:microVersion ${micro} ;"
        OR NOT turtle MATCHES "doap:revision \"${VERSION}\"")
        string (APPEND problems "${bundle} does not give version ${VERSION}\n")
    endif()
endforeach()

execute_process (COMMAND "${RENDER}" --version OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE)
if (NOT printed STREQUAL "korvane-render ${VERSION}")
    string (APPEND problems "korvane-render --version prints \"${printed}\"\n")
endif()

if (problems)
    message (FATAL_ERROR "${problems}")
endif()
