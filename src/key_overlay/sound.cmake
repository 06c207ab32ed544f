# Typing sounds: the pack table and reader, and the player.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_map.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_handler.h
  ${CMAKE_CURRENT_LIST_DIR}/sound_handler.cpp
)
