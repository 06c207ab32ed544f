# Every folder of the product lists its own sources, into its layer (see CMakeLists.txt).
foreach(folder core fonts model state audio platform input_helper key_overlay cursor_overlay settings app)
  include(${CMAKE_CURRENT_LIST_DIR}/${folder}/sources.cmake)
endforeach()

# The settings record and its store, shared by every window.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cache.h
  ${CMAKE_CURRENT_LIST_DIR}/cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
)

# The settings window's colour sets and its tray listener.
target_sources(tappora_settings_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/theme.h
  ${CMAKE_CURRENT_LIST_DIR}/theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/tray_widget.cpp
)
