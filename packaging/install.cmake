# `cmake --install <build>` puts Pelzu beside libApp.so and libpelzu_platform.so (and the widget
# and watch programs beside them, as in the application bundle) under <prefix>/lib/pelzu, a Pelzu link in
# <prefix>/bin, the desktop entry and the icon (hicolor theme), and, for the user who installs,
# makes Pelzu the handler of pelzu: links. The prefix is ~/.local unless given.
# `cmake --build <build> --target uninstall` removes all of it again (install_manifest.txt).
# `cpack` (scripts/package) makes the Debian package from the same rules.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts Pelzu" FORCE)
endif()
option(PELZU_INSTALL_STRIP "Strip the installed programs of their symbols" ON)

set(PELZU_INSTALL_DIR "lib/pelzu")
set(pelzu_stage "${CMAKE_BINARY_DIR}/packaging")

# Installed programs carry no debugging symbols, whatever the tree was built as.
if(PELZU_INSTALL_STRIP)
    install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

install(TARGETS Pelzu PelzuWidgetExtension PelzuWidgetIntents PelzuWatch RUNTIME DESTINATION ${PELZU_INSTALL_DIR})
# The platform layer that Pelzu and App share (and the other programs use) lives once, beside them.
install(TARGETS App pelzu_platform LIBRARY DESTINATION ${PELZU_INSTALL_DIR})
# Each finds libpelzu_platform.so in its own folder, wherever the tree was installed.
set_target_properties(Pelzu PelzuWidgetExtension PelzuWidgetIntents PelzuWatch App PROPERTIES INSTALL_RPATH "$ORIGIN")

# <prefix>/bin/Pelzu, a relative link, so the tree can be moved (DESTDIR, packages).
file(MAKE_DIRECTORY "${pelzu_stage}/bin")
file(CREATE_LINK "../${PELZU_INSTALL_DIR}/Pelzu" "${pelzu_stage}/bin/Pelzu" SYMBOLIC)
install(FILES "${pelzu_stage}/bin/Pelzu" DESTINATION bin)

set(pelzu_icons "${CMAKE_CURRENT_LIST_DIR}/icons")
install(FILES "${pelzu_icons}/pelzu.svg" DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
    install(FILES "${pelzu_icons}/${size}x${size}/pelzu.png" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

install(CODE "set(PELZU_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/pelzu.desktop\")
    set(PELZU_STAGE \"${pelzu_stage}\")")
install(CODE [[
    # The entry names the program by its full path (the prefix of this install), so it works
    # without PATH; the template's comment is for people reading the source.
    file(STRINGS "${PELZU_DESKTOP_TEMPLATE}" lines)
    set(entry "")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^#")
            string(REGEX REPLACE "^Exec=Pelzu " "Exec=${CMAKE_INSTALL_PREFIX}/bin/Pelzu " line "${line}")
            string(APPEND entry "${line}\n")
        endif()
    endforeach()
    file(WRITE "${PELZU_STAGE}/applications/pelzu.desktop" "${entry}")
    file(INSTALL "${PELZU_STAGE}/applications/pelzu.desktop"
        DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
]])

# Registering the scheme means something only for the desktop of the user installing; a
# package (DESTDIR) leaves it to the system's triggers.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        set(root "${CMAKE_INSTALL_PREFIX}")
        set(applications "${root}/share/applications")
        find_program(update_desktop_database update-desktop-database)
        if(update_desktop_database)
            if(NOT EXISTS "${applications}/mimeinfo.cache")
                # Written by this install alone, so the uninstall takes it away again.
                list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${applications}/mimeinfo.cache")
            endif()
            execute_process(COMMAND "${update_desktop_database}" "${applications}")
        endif()

        # Where the desktop looks for entries (XDG base directories): $XDG_DATA_HOME
        # (~/.local/share), then $XDG_DATA_DIRS (/usr/local/share:/usr/share).
        set(data_home "$ENV{XDG_DATA_HOME}")
        if(NOT IS_ABSOLUTE "${data_home}")
            set(data_home "$ENV{HOME}/.local/share")
        endif()
        set(data_dirs "$ENV{XDG_DATA_DIRS}")
        if(data_dirs STREQUAL "")
            set(data_dirs "/usr/local/share:/usr/share")
        endif()
        string(REPLACE ":" ";" searched "${data_home}:${data_dirs}")
        file(REAL_PATH "${root}/share" installed_share)
        set(found FALSE)
        foreach(dir IN LISTS searched)
            if(IS_ABSOLUTE "${dir}" AND EXISTS "${dir}")
                file(REAL_PATH "${dir}" dir)
                if(dir STREQUAL installed_share)
                    set(found TRUE)
                endif()
            endif()
        endforeach()

        find_program(xdg_mime xdg-mime)
        if(NOT xdg_mime)
            message(WARNING "pelzu: links are not registered: xdg-mime (package xdg-utils) is missing")
        else()
            execute_process(COMMAND "${xdg_mime}" default pelzu.desktop x-scheme-handler/pelzu
                RESULT_VARIABLE failed)
            if(failed)
                message(WARNING "pelzu: links are not registered: xdg-mime failed")
            elseif(found)
                message(STATUS "pelzu: links now open ${root}/bin/Pelzu")
            else()
                message(WARNING "pelzu: links will not open yet: the desktop does not look for applications in "
                    "${applications} (it looks in $XDG_DATA_HOME and $XDG_DATA_DIRS: ${data_home}:${data_dirs}). "
                    "Add ${root}/share to XDG_DATA_DIRS in your session, for example in ~/.profile:\n"
                    "  export XDG_DATA_DIRS=\"${root}/share:\${XDG_DATA_DIRS:-/usr/local/share:/usr/share}\"\n"
                    "or install with the default prefix (~/.local). Then links open ${root}/bin/Pelzu.")
            endif()
        endif()
    endif()
]])

configure_file("${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake.in" "${pelzu_stage}/uninstall.cmake" @ONLY)
if(NOT TARGET uninstall)
    add_custom_target(uninstall
        COMMAND "${CMAKE_COMMAND}" -P "${pelzu_stage}/uninstall.cmake"
        COMMENT "Removing what cmake --install wrote (install_manifest.txt)"
        VERBATIM)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")
