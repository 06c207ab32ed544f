# X11 backends, each listed by its own file.
include(${CMAKE_CURRENT_LIST_DIR}/hook.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/pointer.cmake OPTIONAL)
