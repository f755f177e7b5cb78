# The Debian package (cpack, or scripts/package): pelzu_<version>_amd64.deb, holding what
# `cmake --install` puts under /usr. It has no maintainer scripts: dpkg's triggers of
# desktop-file-utils (the pelzu: scheme, from the entry's MimeType) and hicolor-icon-theme
# (the icon cache) register the entry and the icon when the package is installed or removed.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/runtime-packages" pelzu_runtime_packages REGEX "^[a-z0-9]")
list(JOIN pelzu_runtime_packages ", " pelzu_depends)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pelzu")
set(CPACK_PACKAGE_VENDOR "The Pelzu developers")
set(CPACK_PACKAGE_CONTACT "The Pelzu developers <developers@pelzu.app>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wake and power the computers on your local network")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pelzu keeps a list of computers, wakes them with a Wake-on-LAN magic\n"
    "packet, shows whether each one is awake, finds computers that run its\n"
    "companion agent and sends them power commands. A widget host with quick\n"
    "controls and a small watch companion come with it; pelzu: links open it.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${pelzu_depends}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELZU_WEBSITE_URL}")
# Folders the package shares with the system belong to the system, not to the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants the copyright, a changelog and a manual page for each program on PATH.
set(pelzu_doc "${CMAKE_BINARY_DIR}/packaging/doc")
file(MAKE_DIRECTORY "${pelzu_doc}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${pelzu_doc}/copyright" @ONLY)
# gzip -n: no name and no time stamp in the file, so the package does not change by itself.
execute_process(COMMAND gzip -9nc "${CMAKE_CURRENT_LIST_DIR}/changelog" OUTPUT_FILE "${pelzu_doc}/changelog.gz")
install(FILES "${pelzu_doc}/copyright" "${pelzu_doc}/changelog.gz" DESTINATION share/doc/pelzu)
execute_process(COMMAND gzip -9nc "${CMAKE_CURRENT_LIST_DIR}/Pelzu.1" OUTPUT_FILE "${pelzu_doc}/Pelzu.1.gz")
install(FILES "${pelzu_doc}/Pelzu.1.gz" DESTINATION share/man/man1)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_LIST_DIR}/runtime-packages" "${CMAKE_CURRENT_LIST_DIR}/copyright.in"
    "${CMAKE_CURRENT_LIST_DIR}/changelog" "${CMAKE_CURRENT_LIST_DIR}/Pelzu.1")

include(CPack)
