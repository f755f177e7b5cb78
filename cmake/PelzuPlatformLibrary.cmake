# The platform layer that the host and App both use is built once, as the shared library
# libpelzu_platform.so beside Pelzu and libApp.so: one copy of each function, and of each static
# (the plugins' installed implementations, the registry's types), in the process.
#
# pelzu_platform_library(<name> SOURCES <files...> [PUBLIC <deps...>] [PRIVATE <deps...>])
#   Makes <name> a part of libpelzu_platform.so, built from SOURCES. Linking <name> gives its
#   headers (its own include root, as pelzu_export_headers makes it) and the shared library.
#   Behind it stand <name>_objects (the compiled sources, linked into the shared library) and
#   <name>_headers (the include root and what the headers need). A dependency on another part
#   is taken as that part's headers: the parts compile against each other and link once.
add_library(pelzu_platform SHARED)
# Beside Pelzu and libApp.so, as installed.
set_target_properties(pelzu_platform PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/host")

function(_pelzu_platform_headers_of out)
    set(mapped)
    foreach(dep IN LISTS ARGN)
        if(TARGET ${dep}_headers)
            list(APPEND mapped ${dep}_headers)
        else()
            list(APPEND mapped ${dep})
        endif()
    endforeach()
    set(${out} ${mapped} PARENT_SCOPE)
endfunction()

function(pelzu_platform_library name)
    cmake_parse_arguments(P "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    _pelzu_platform_headers_of(public ${P_PUBLIC})
    _pelzu_platform_headers_of(private ${P_PRIVATE})
    set(headers)
    foreach(source IN LISTS P_SOURCES)
        if(source MATCHES "\\.h$")
            list(APPEND headers "${source}")
        endif()
    endforeach()

    add_library(${name}_headers INTERFACE)
    pelzu_export_headers(${name}_headers ROOT ${name} HEADERS ${headers})
    target_link_libraries(${name}_headers INTERFACE ${public})

    add_library(${name}_objects OBJECT ${P_SOURCES})
    target_link_libraries(${name}_objects PUBLIC ${name}_headers PRIVATE ${private})
    target_sources(pelzu_platform PRIVATE $<TARGET_OBJECTS:${name}_objects>)
    target_link_libraries(pelzu_platform PRIVATE ${name}_headers ${private})

    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_headers pelzu_platform)
endfunction()
