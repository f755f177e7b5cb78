# Extra links of the user interface, one line per owner.
target_link_libraries(pelzu_app_ui PUBLIC pelzu_plugin_url_opener)
# The file picker's dialogs, installed by the user interface.
target_link_libraries(pelzu_app_ui PUBLIC pelzu_plugin_file_picker)
# The reusable pieces (sliding panel, swipe rows, scroll views, animated value).
target_link_libraries(pelzu_app_ui PUBLIC pelzu_platform_ui)
