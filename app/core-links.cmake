# Extra links of the device core, one line per owner.
target_link_libraries(pelzu_app_core PUBLIC pelzu_plugin_wifi_info)
# Widget reload, haptics and analytics: the plugins the device core and its cubits call.
target_link_libraries(pelzu_app_core PUBLIC pelzu_plugin_widget_reload pelzu_plugin_haptics pelzu_plugin_analytics)
# Theme values and the appearance follower need Qt Gui (never Widgets).
target_link_libraries(pelzu_app_core PUBLIC Qt6::Gui pelzu_plugin_appearance)
# The product website address; the run-time override is checked by the factory.
if(NOT PELZU_WEBSITE_URL MATCHES "^https://[^/?#\" \t\\\\]+(/[^?#\" \t\\\\]*)?$")
    message(FATAL_ERROR "PELZU_WEBSITE_URL must be an https address without query or fragment, not \"${PELZU_WEBSITE_URL}\"")
endif()
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/factories/pelzu-website-url.factory.cpp
    APPEND PROPERTY COMPILE_DEFINITIONS "PELZU_WEBSITE_URL_DEFAULT=\"${PELZU_WEBSITE_URL}\"")
# The host channel names and the deep-link plugin: network information and deep links.
target_link_libraries(pelzu_app_core PUBLIC pelzu_platform_channels pelzu_plugin_deep_links)
# The device file: the file picker's interface (its dialogs are the UI's) and the storage permission.
target_link_libraries(pelzu_app_core PUBLIC pelzu_plugin_file_picker_api pelzu_plugin_storage_permission)
# The store-review component the device commands offer at the fiftieth wake.
target_link_libraries(pelzu_app_core PUBLIC pelzu_plugin_store_review)
# The descriptor and error-text helpers the network service shares with the platform layer.
target_link_libraries(pelzu_app_core PRIVATE pelzu_platform_posix)
# The contracts App shares with the host's processes: the agent's datagram and the database file.
target_link_libraries(pelzu_app_core PUBLIC pelzu_platform_channels_agent pelzu_platform_channels_database)
# The device file is read and decoded on a worker thread of Qt's pool.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_link_libraries(pelzu_app_core PUBLIC Qt6::Concurrent)
