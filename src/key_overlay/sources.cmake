# Sources of src/key_overlay. Sound and rendering list their files separately.
target_sources(tappora_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sound_handler_interface.h)
include(${CMAKE_CURRENT_LIST_DIR}/sound.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/render.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/hotkey.cmake OPTIONAL)
