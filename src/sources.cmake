# Every area of the product lists its own sources in a file of its own.
foreach(area core model state app key_overlay cursor_overlay settings platform)
  include(${CMAKE_CURRENT_LIST_DIR}/${area}/sources.cmake)
endforeach()

# The settings record and its store, shared by every window.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cache.h
  ${CMAKE_CURRENT_LIST_DIR}/cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp
)
