# Every area of the product lists its own sources in a file of its own.
foreach(area core model state app key_overlay cursor_overlay settings platform)
  include(${CMAKE_CURRENT_LIST_DIR}/${area}/sources.cmake)
endforeach()
