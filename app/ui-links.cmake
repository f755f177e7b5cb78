# Extra links of the user interface, one line per owner.
target_link_libraries(pelzu_app_ui PUBLIC pelzu_plugin_url_opener)
# The file picker's dialogs, installed by the user interface.
target_link_libraries(pelzu_app_ui PUBLIC pelzu_plugin_file_picker)
# The reusable pieces (sliding panel, swipe rows, scroll views, animated value).
target_link_libraries(pelzu_app_ui PUBLIC pelzu_platform_ui)
# Our own pictures (SVG, drawn for this application), compiled into the library.
file(GLOB_RECURSE pelzu_app_images CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
    "${CMAKE_CURRENT_SOURCE_DIR}/assets/*.svg")
qt_add_resources(pelzu_app_ui "pelzu_app_assets" PREFIX "/" FILES ${pelzu_app_images})
# The version line of the menu shows the project's version.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/widgets/app-menu.widget.cpp
    APPEND PROPERTY COMPILE_DEFINITIONS "PELZU_APP_VERSION=\"${PROJECT_VERSION}\"")
# The keys under which the host registers the plugins; the start-up looks them up.
target_link_libraries(pelzu_app_ui PRIVATE pelzu_plugin_class_names)
