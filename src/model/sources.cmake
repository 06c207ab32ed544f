# Sources of src/model: the keystroke and cursor theme catalogues, and the release feed.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keystroke_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/keystroke_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/cursor_theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/release_feed.h
  ${CMAKE_CURRENT_LIST_DIR}/release_feed.cpp
)
