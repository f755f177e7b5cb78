# `cmake --install <build>` puts Pelzu beside libApp.so (and the widget and
# watch programs beside them, as in the application bundle) under
# <prefix>/lib/pelzu, a Pelzu link in <prefix>/bin, and the desktop entry that
# makes Pelzu the handler of pelzu: links. The prefix is ~/.local unless given.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts Pelzu" FORCE)
endif()

set(PELZU_INSTALL_DIR "lib/pelzu")
foreach(program Pelzu PelzuWidgetExtension PelzuWidgetIntents PelzuWatch)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${PELZU_INSTALL_DIR})
    endif()
endforeach()
if(TARGET App)
    install(TARGETS App LIBRARY DESTINATION ${PELZU_INSTALL_DIR})
endif()

install(CODE [[
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    file(MAKE_DIRECTORY "${root}/bin")
    file(CREATE_LINK "../lib/pelzu/Pelzu" "${root}/bin/Pelzu" SYMBOLIC)
    # The entry names the program by its full path (the prefix of this install), so it works without PATH.
    file(WRITE "${root}/share/applications/pelzu.desktop"
        "[Desktop Entry]\nType=Application\nName=Pelzu\n"
        "Comment=Wake and power the computers on your network\n"
        "Exec=${CMAKE_INSTALL_PREFIX}/bin/Pelzu %u\nTerminal=false\nCategories=Network;Utility;\n"
        "MimeType=x-scheme-handler/pelzu;\n")
    message(STATUS "Installing: ${root}/share/applications/pelzu.desktop")
    # Registering the scheme only means something for the desktop of the user installing.
    if("$ENV{DESTDIR}" STREQUAL "")
        find_program(update_desktop_database update-desktop-database)
        if(update_desktop_database)
            execute_process(COMMAND "${update_desktop_database}" "${root}/share/applications")
        endif()
        find_program(xdg_mime xdg-mime)
        if(xdg_mime)
            execute_process(COMMAND "${xdg_mime}" default pelzu.desktop x-scheme-handler/pelzu RESULT_VARIABLE failed)
            if(failed)
                message(WARNING "pelzu: links are not registered: xdg-mime failed")
            else()
                message(STATUS "pelzu: links now open ${root}/bin/Pelzu")
            endif()
        else()
            message(WARNING "pelzu: links are not registered: xdg-mime (package xdg-utils) is missing")
        endif()
    endif()
]])
