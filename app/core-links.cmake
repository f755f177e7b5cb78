# Extra links of the device core, one line per owner.
target_link_libraries(pelzu_app_core PUBLIC pelzu_plugin_wifi_info)
