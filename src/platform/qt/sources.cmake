# Sources of src/platform/qt: Qt-backed implementations of platform facilities.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qt_displays.h
  ${CMAKE_CURRENT_LIST_DIR}/qt_displays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_system_tray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_opener.cpp
)
