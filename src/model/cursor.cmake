# Cursor highlight themes and their painters.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cursor_theme.h
  ${CMAKE_CURRENT_LIST_DIR}/cursor_theme.cpp
)
