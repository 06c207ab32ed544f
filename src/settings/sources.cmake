# Sources of src/settings: the settings window's pages, dialogs and the update check.
target_sources(tappora_settings_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/update_check.h
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices.h
  ${CMAKE_CURRENT_LIST_DIR}/open_source_notices.cpp
)
