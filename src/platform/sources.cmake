# Sources of src/platform: interfaces of the platform facilities and their implementations.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/multi_window.h
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp
)
foreach(backend x11 qt sdl linux)
  include(${CMAKE_CURRENT_LIST_DIR}/${backend}/sources.cmake OPTIONAL)
endforeach()
