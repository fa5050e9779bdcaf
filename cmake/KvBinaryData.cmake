# Compiles files into a static library of read-only byte arrays with name lookup, in the
# shape JUCE's resource generator gives (resource names, original file names, a hashed
# getNamedResource). Written here rather than taken from juce_add_binary_data because
# that one rebuilds only when the file list changes, not when a file's bytes do, and its
# original-file-name lookup cannot take a null name.
#
#   kvnb_add_binary_data (target NAMESPACE ns HEADER_NAME name.h SOURCES files...)
#
# Run as a script (cmake -P) this file is also the generator itself.

if (CMAKE_SCRIPT_MODE_FILE)
    # Arguments: KV_NAMESPACE, KV_HEADER, KV_OUTPUT_DIR, KV_SOURCES (a ;-list).

    function (kv_resource_name file result)
        get_filename_component (fileName "${file}" NAME)
        string (REPLACE "." "_" name "${fileName}")
        string (REGEX REPLACE "[^A-Za-z0-9_]" "" name "${name}")
        if (name MATCHES "^[0-9]")
            set (name "_${name}")
        endif()
        set (${result} "${name}" PARENT_SCOPE)
    endfunction()

    # 32-bit hash = 31 * hash + byte over the name, as the lookup computes it.
    function (kv_name_hash name result)
        string (HEX "${name}" hex)
        string (LENGTH "${hex}" hexLength)
        set (hash 0)
        set (i 0)
        while (i LESS hexLength)
            string (SUBSTRING "${hex}" ${i} 2 byteHex)
            math (EXPR hash "(31 * ${hash} + 0x${byteHex}) & 0xFFFFFFFF")
            math (EXPR i "${i} + 2")
        endwhile()
        math (EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
        set (${result} "${hash}" PARENT_SCOPE)
    endfunction()

    set (header "${KV_OUTPUT_DIR}/${KV_HEADER}")
    set (source "${KV_OUTPUT_DIR}/${KV_NAMESPACE}.cpp")

    set (h "// Generated from the resource files at build time: do not edit.\n\n#pragma once\n\nnamespace ${KV_NAMESPACE}\n{\n")
    set (c "// Generated from the resource files at build time: do not edit.\n\n#include \"${KV_HEADER}\"\n\n#include <cstring>\n\nnamespace ${KV_NAMESPACE}\n{\n")

    string (REPEAT "[0-9a-f]" 64 lineOfHex)
    set (names "")
    set (fileNames "")
    set (cases "")
    set (count 0)

    foreach (file IN LISTS KV_SOURCES)
        kv_resource_name ("${file}" name)
        get_filename_component (fileName "${file}" NAME)
        file (SIZE "${file}" size)
        file (READ "${file}" hex HEX)
        string (REGEX REPLACE "(${lineOfHex})" "\\1\n    " hex "${hex}")
        string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")

        string (APPEND h "    extern const char*   ${name};\n    const int            ${name}Size = ${size};\n\n")
        string (APPEND c "//==============================================================================\n// ${fileName}\n")
        string (APPEND c "static const unsigned char data_${count}[] =\n{\n    ${hex}0x00\n};\n\n")
        string (APPEND c "const char* ${name} = (const char*) data_${count};\n\n")

        kv_name_hash ("${name}" hash)
        string (APPEND cases "        case ${hash}:  found = ${count}; break;\n")
        string (APPEND names "    \"${name}\",\n")
        string (APPEND fileNames "    \"${fileName}\",\n")
        math (EXPR count "${count} + 1")
    endforeach()

    string (APPEND h "    // Number of elements in namedResourceList and originalFilenames.\n")
    string (APPEND h "    const int namedResourceListSize = ${count};\n\n")
    string (APPEND h "    // The resource names, in table order.\n    extern const char* namedResourceList[];\n\n")
    string (APPEND h "    // The resources' source file names, in the same order.\n    extern const char* originalFilenames[];\n\n")
    string (APPEND h "    // The data of the named resource and its size; null and size 0 for an unknown or null name.\n")
    string (APPEND h "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n")
    string (APPEND h "    // The source file name of the named resource; null for an unknown or null name.\n")
    string (APPEND h "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n}\n")

    string (APPEND c "const char* namedResourceList[] =\n{\n${names}};\n\n")
    string (APPEND c "const char* originalFilenames[] =\n{\n${fileNames}};\n\n")

    string (APPEND c "static int findResource (const char* resourceNameUTF8)\n{\n")
    string (APPEND c "    if (resourceNameUTF8 == nullptr)\n        return -1;\n\n")
    string (APPEND c "    unsigned int hash = 0;\n\n")
    string (APPEND c "    for (auto* p = resourceNameUTF8; *p != 0; ++p)\n")
    string (APPEND c "        hash = 31 * hash + (unsigned int) (unsigned char) *p;\n\n")
    string (APPEND c "    int found = -1;\n\n    switch (hash)\n    {\n${cases}        default: break;\n    }\n\n")
    string (APPEND c "    // A hash match alone could be another name colliding with a known one.\n")
    string (APPEND c "    if (found >= 0 && std::strcmp (namedResourceList[found], resourceNameUTF8) != 0)\n        found = -1;\n\n")
    string (APPEND c "    return found;\n}\n\n")

    string (APPEND c "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n")
    string (APPEND c "    static const char* const data[] = { ")
    set (dataList "")
    set (sizeList "")
    foreach (file IN LISTS KV_SOURCES)
        kv_resource_name ("${file}" name)
        string (APPEND dataList "${name}, ")
        string (APPEND sizeList "${name}Size, ")
    endforeach()
    string (APPEND c "${dataList}};\n    static const int sizes[] = { ${sizeList}};\n\n")
    string (APPEND c "    const auto index = findResource (resourceNameUTF8);\n\n")
    string (APPEND c "    if (index < 0)\n    {\n        numBytes = 0;\n        return nullptr;\n    }\n\n")
    string (APPEND c "    numBytes = sizes[index];\n    return data[index];\n}\n\n")

    string (APPEND c "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n")
    string (APPEND c "    const auto index = findResource (resourceNameUTF8);\n")
    string (APPEND c "    return index < 0 ? nullptr : originalFilenames[index];\n}\n}\n")

    file (WRITE "${header}" "${h}")
    file (WRITE "${source}" "${c}")
    return()
endif()

set (KV_BINARY_DATA_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function (kvnb_add_binary_data target)
    cmake_parse_arguments (KV "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})

    set (outputDir "${CMAKE_CURRENT_BINARY_DIR}/${target}_binarydata")
    file (MAKE_DIRECTORY "${outputDir}")

    set (sources "")
    foreach (file IN LISTS KV_SOURCES)
        get_filename_component (absolute "${file}" ABSOLUTE)
        list (APPEND sources "${absolute}")
    endforeach()
    string (REPLACE ";" "$<SEMICOLON>" sourceArgument "${sources}")

    set (outputs "${outputDir}/${KV_HEADER_NAME}" "${outputDir}/${KV_NAMESPACE}.cpp")

    add_custom_command (OUTPUT ${outputs}
        COMMAND "${CMAKE_COMMAND}"
            "-DKV_NAMESPACE=${KV_NAMESPACE}"
            "-DKV_HEADER=${KV_HEADER_NAME}"
            "-DKV_OUTPUT_DIR=${outputDir}"
            "-DKV_SOURCES=${sourceArgument}"
            -P "${KV_BINARY_DATA_SCRIPT}"
        DEPENDS ${sources} "${KV_BINARY_DATA_SCRIPT}"
        COMMENT "Embedding ${target}"
        VERBATIM)

    add_library (${target} STATIC ${outputs})
    target_include_directories (${target} INTERFACE "${outputDir}")
    target_compile_features (${target} PRIVATE cxx_std_17)
endfunction()
