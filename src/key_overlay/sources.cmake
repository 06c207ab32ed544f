# Sources of src/key_overlay: the keystroke overlay window, its panel and placement, and the
# typing sounds. The sound pack table needs only the key codes and is shared with the generator.
target_sources(tappora_keys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_map.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_map.cpp
)
target_sources(tappora_views PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_handler_interface.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_pack.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_pack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_handler.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel.h
  ${CMAKE_CURRENT_LIST_DIR}/panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement.h
  ${CMAKE_CURRENT_LIST_DIR}/placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_window.h
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_window.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/themes/sources.cmake)
