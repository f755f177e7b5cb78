# Extra links of the user interface, one line per owner.
target_link_libraries(pelzu_app_ui PUBLIC pelzu_plugin_url_opener)
