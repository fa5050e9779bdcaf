# The Debian package (scripts/package.sh builds it with CPack): the four plug-ins' VST3
# and LV2 bundles in the system's plug-in folders, the Standalone and korvane-render in
# /usr/bin with their manual pages, and the documents Debian asks for. Its install rules
# form the component "deb", which a plain cmake --install leaves out: that one keeps
# putting the plug-ins into the home folder.
#
# Needs help2man (the renderer's manual page comes from its --help) and, for CPack's
# dependency scan, dpkg-shlibdeps and file.

if (NOT (UNIX AND NOT APPLE) OR NOT TARGET korvane-render OR NOT TARGET KorvaneNimbrel_Standalone)
    return()
endif()

set (KVNB_PACKAGE_NAME korvane-nimbrel)
set (KVNB_PACKAGE_MAINTAINER "Korvane <packages@korvane.audio>" CACHE STRING
     "The package's maintainer, as Name <address>")
set (KVNB_PACKAGE_REVISION 1 CACHE STRING "The Debian revision of the package")
set (KVNB_PACKAGE_VERSION "${PROJECT_VERSION}-${KVNB_PACKAGE_REVISION}")

# The release packaged is CHANGELOG.md's latest release entry: its date dates the Debian changelog
# and the manual pages. A version test checks that the entry is this version.
file (STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" kvnb_release REGEX "^## [0-9]" LIMIT_COUNT 1)
if (kvnb_release MATCHES "\\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)")
    set (kvnb_release_day "${CMAKE_MATCH_1}")
else()
    set (kvnb_release_day "1970-01-01")
endif()
execute_process (COMMAND date -u -R -d "${kvnb_release_day}" OUTPUT_VARIABLE KVNB_RELEASE_DATE
                 OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process (COMMAND date -u "+%B %Y" -d "${kvnb_release_day}" OUTPUT_VARIABLE KVNB_RELEASE_MONTH
                 OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process (COMMAND date -u +%s -d "${kvnb_release_day}" OUTPUT_VARIABLE kvnb_release_epoch
                 OUTPUT_STRIP_TRAILING_WHITESPACE)

#==============================================================================
# The documents: written at configure time, compressed as Debian wants them (gzip -9n:
# no name or time stamp inside) by the target kvnb_deb_documents.
set (kvnb_deb "${CMAKE_BINARY_DIR}/deb")
configure_file ("${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in" "${kvnb_deb}/changelog.Debian" @ONLY)
configure_file ("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${kvnb_deb}/changelog" COPYONLY)
configure_file ("${PROJECT_SOURCE_DIR}/packaging/korvane-nimbrel.1.in" "${kvnb_deb}/korvane-nimbrel.1" @ONLY)

find_program (KVNB_HELP2MAN help2man)
find_program (KVNB_GZIP gzip)

add_custom_command (OUTPUT "${kvnb_deb}/korvane-render.1"
    COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${kvnb_release_epoch}
        "${KVNB_HELP2MAN}" --no-info --no-discard-stderr
        "--include=${PROJECT_SOURCE_DIR}/packaging/korvane-render.h2m"
        "--output=${kvnb_deb}/korvane-render.1" "$<TARGET_FILE:korvane-render>"
    DEPENDS korvane-render "${PROJECT_SOURCE_DIR}/packaging/korvane-render.h2m"
    COMMENT "Writing the manual page of korvane-render"
    VERBATIM)

set (kvnb_deb_documents)
foreach (document IN ITEMS changelog.Debian changelog korvane-nimbrel.1 korvane-render.1)
    add_custom_command (OUTPUT "${kvnb_deb}/${document}.gz"
        COMMAND "${KVNB_GZIP}" -9nkf "${kvnb_deb}/${document}"
        DEPENDS "${kvnb_deb}/${document}"
        VERBATIM)
    list (APPEND kvnb_deb_documents "${kvnb_deb}/${document}.gz")
endforeach()
add_custom_target (kvnb_deb_documents DEPENDS ${kvnb_deb_documents})

#==============================================================================
# What goes where.
set (kvnb_doc "share/doc/${KVNB_PACKAGE_NAME}")
set (kvnb_component COMPONENT deb EXCLUDE_FROM_ALL)

foreach (plugin IN ITEMS KorvaneNimbrel ${KVNB_VARIANT_TARGETS})
    foreach (format IN ITEMS VST3 LV2)
        string (TOLOWER "${format}" folder)
        install (DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin}_${format},JUCE_PLUGIN_ARTEFACT_FILE>>"
                 DESTINATION "lib/${folder}"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                 DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                       WORLD_READ WORLD_EXECUTE
                 ${kvnb_component})
    endforeach()
endforeach()

install (PROGRAMS "$<TARGET_FILE:korvane-render>" DESTINATION bin ${kvnb_component})
install (PROGRAMS "$<TARGET_FILE:KorvaneNimbrel_Standalone>" DESTINATION bin RENAME korvane-nimbrel
         ${kvnb_component})
install (FILES "${kvnb_deb}/korvane-render.1.gz" "${kvnb_deb}/korvane-nimbrel.1.gz"
         DESTINATION share/man/man1 ${kvnb_component})
install (FILES README.md packaging/copyright "${kvnb_deb}/changelog.gz" "${kvnb_deb}/changelog.Debian.gz"
         DESTINATION "${kvnb_doc}" ${kvnb_component})

# Stripped as Debian strips: the plug-ins' libraries keep only their exported entry points.
install (CODE "set (kvnb_strip \"${CMAKE_STRIP}\")" ${kvnb_component})
install (CODE [[
    if (CMAKE_INSTALL_DO_STRIP)
        set (root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file (GLOB_RECURSE libraries "${root}/lib/vst3/*.so" "${root}/lib/lv2/*.so")
        foreach (file IN LISTS libraries)
            execute_process (COMMAND "${kvnb_strip}" --remove-section=.comment --remove-section=.note
                                     --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        foreach (program IN ITEMS korvane-render korvane-nimbrel)
            execute_process (COMMAND "${kvnb_strip}" --remove-section=.comment --remove-section=.note
                                     "${root}/bin/${program}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()]] ${kvnb_component})

#==============================================================================
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME "${KVNB_PACKAGE_NAME}")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_VENDOR Korvane)
set (CPACK_PACKAGE_CONTACT "${KVNB_PACKAGE_MAINTAINER}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "immersive multichannel zone reverb (VST3, LV2 and standalone)")
set (CPACK_PACKAGE_DESCRIPTION [[
Korvane Nimbrel is a reverb for mono to 7.1.4 tracks. It splits the loudspeaker
bed into four zones (front, surround, rear and height), each with its own late
reverberator, early reflections, pre-delay, reverb time and cuts. A ducker
lowers the tail under loud input, a clarity guard thins a muddy tail, and a
binaural preview folds the bed down to headphones.

This package holds the plug-in and its 5.1, 7.1.2 and 7.1.4 variants as VST3
and LV2 plug-ins, the plug-in as a standalone application, and the offline
renderer korvane-render.]])
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};deb;/")
set (CPACK_STRIP_FILES ON)

set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_RELEASE "${KVNB_PACKAGE_REVISION}")
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVNB_PACKAGE_MAINTAINER}")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set (CPACK_DEBIAN_PACKAGE_PROVIDES "lv2-plugin, vst3-plugin")
# The libraries the binaries link come from dpkg-shlibdeps; the framework opens the X11
# ones itself at run time, where the scan cannot see them, and JACK only if it is there.
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set (CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set (CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# xz finds the ten binaries' shared code; two threads halve the time on a two-core machine.
set (CPACK_DEBIAN_COMPRESSION_TYPE xz)
set (CPACK_THREADS 2)

include (CPack)
