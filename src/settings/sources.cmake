# Sources of src/settings: the settings window's colour sets, pages and page host, and its controls.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../theme.h
  ${CMAKE_CURRENT_LIST_DIR}/../theme.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/widgets/sources.cmake)
