# Sources of src/model: the catalogues.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keystroke_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/keystroke_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/release_feed.h
  ${CMAKE_CURRENT_LIST_DIR}/release_feed.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/cursor.cmake)
