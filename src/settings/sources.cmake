# Sources of src/settings: the settings window's frame, page host, pages, dialogs and the update check.
target_sources(tappora_settings_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/settings_access.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/general.h
  ${CMAKE_CURRENT_LIST_DIR}/general.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keystroke.h
  ${CMAKE_CURRENT_LIST_DIR}/keystroke.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exit_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/exit_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_window.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_check.h
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices.h
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_update_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/check_update_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about.h
  ${CMAKE_CURRENT_LIST_DIR}/about.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/widgets/sources.cmake)
