# Include roots per target.
#
# Sources stay where they are and keep their include paths ("platform/engine/MethodChannel.h",
# in App "services/device.service.h"), but no target exports the source tree. At configure time
# each header a target lists is linked (a symbolic link) into
#     <build>/include/<target>/<path of the header below BASE>
# and that folder is the target's one public include root. A target therefore reaches exactly
# the headers of the targets it links: a missing link fails at compile time, not only at link
# time, and App's user interface cannot include the device core's data layer at all.
# Links rather than copies, so an edited header needs no configure step and compiler messages
# name a path that opens the real file.
#
# pelzu_export_headers(<target> [BASE <dir>] [HEADERS <files...>] [INTERNAL <files...>])
#   BASE      the folder include paths start from; default the source root.
#   HEADERS   the public headers; default every .h file among the target's sources that is
#             neither generated nor in the build folder. An INTERFACE (header-only) target
#             must name them.
#   ROOT      the name of the include root below <build>/include; default the target's name.
#   INTERNAL  headers only the target itself and its tests may include. They get a root of
#             their own, exported by the INTERFACE target <target>_internals, which tests and
#             benchmarks link to reach them.
function(pelzu_export_headers target)
    cmake_parse_arguments(E "" "BASE;ROOT" "HEADERS;INTERNAL" ${ARGN})
    if(NOT E_ROOT)
        set(E_ROOT "${target}")
    endif()
    if(NOT E_BASE)
        set(E_BASE "${PROJECT_SOURCE_DIR}")
    endif()
    if(NOT E_HEADERS)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(NOT source MATCHES "\\.h$")
                continue()
            endif()
            # Generated headers live in the build folder, which need not be below BASE; whatever
            # generates them exports their root (pelzu_generate_intents does).
            get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
            get_source_file_property(generated "${absolute}" GENERATED)
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${absolute}" NORMALIZE in_build)
            if(NOT generated AND NOT in_build)
                list(APPEND E_HEADERS "${source}")
            endif()
        endforeach()
    endif()
    set(internal_absolute)
    foreach(header IN LISTS E_INTERNAL)
        get_filename_component(absolute "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND internal_absolute "${absolute}")
    endforeach()
    set(public_absolute)
    foreach(header IN LISTS E_HEADERS)
        get_filename_component(absolute "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        if(NOT absolute IN_LIST internal_absolute)
            list(APPEND public_absolute "${absolute}")
        endif()
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        set(scope INTERFACE)
    else()
        set(scope PUBLIC)
    endif()
    set(root "${PROJECT_BINARY_DIR}/include/${E_ROOT}")
    _pelzu_link_headers("${root}" "${E_BASE}" ${public_absolute})
    target_include_directories(${target} ${scope} "${root}")

    if(internal_absolute)
        set(internal_root "${PROJECT_BINARY_DIR}/include/${E_ROOT}_internals")
        _pelzu_link_headers("${internal_root}" "${E_BASE}" ${internal_absolute})
        target_include_directories(${target} PRIVATE "${internal_root}")
        add_library(${target}_internals INTERFACE)
        target_include_directories(${target}_internals INTERFACE "${internal_root}")
        target_link_libraries(${target}_internals INTERFACE ${target})
    endif()
endfunction()

function(_pelzu_link_headers root base)
    # Made afresh on each configure, so a renamed or removed header leaves no stale link.
    file(REMOVE_RECURSE "${root}")
    foreach(header IN LISTS ARGN)
        file(RELATIVE_PATH relative "${base}" "${header}")
        if(relative MATCHES "^\\.\\./")
            message(FATAL_ERROR "${header} is not below ${base}")
        endif()
        get_filename_component(folder "${root}/${relative}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(CREATE_LINK "${header}" "${root}/${relative}" SYMBOLIC)
    endforeach()
endfunction()
