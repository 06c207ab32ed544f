# Sources of src/platform/dbus: facilities reached over D-Bus (the accessibility bus, the screen
# saver, the login session).
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/atspi_focus_watcher.h
  ${CMAKE_CURRENT_LIST_DIR}/atspi_focus_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_lock_watcher.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_lock_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessibility_switch.h
  ${CMAKE_CURRENT_LIST_DIR}/accessibility_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_privacy_monitor.h
  ${CMAKE_CURRENT_LIST_DIR}/desktop_privacy_monitor.cpp
)
