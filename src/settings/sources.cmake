# Sources of src/settings: the settings window's colour sets, pages and page host, and its controls.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../theme.h
  ${CMAKE_CURRENT_LIST_DIR}/../theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_access.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/general.h
  ${CMAKE_CURRENT_LIST_DIR}/general.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exit_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/exit_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_window.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tray_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/../tray_widget.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/widgets/sources.cmake)
