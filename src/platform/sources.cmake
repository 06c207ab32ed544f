# Sources of src/platform: interfaces of the platform facilities and their implementations.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/multi_window.h
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_guard.h
  ${CMAKE_CURRENT_LIST_DIR}/launch_at_login.h
  ${CMAKE_CURRENT_LIST_DIR}/window_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/window_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc/frame.h
  ${CMAKE_CURRENT_LIST_DIR}/ipc/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc/local_listener.h
  ${CMAKE_CURRENT_LIST_DIR}/ipc/local_listener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc/messenger_core.h
  ${CMAKE_CURRENT_LIST_DIR}/ipc/messenger_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc/host_messenger.h
  ${CMAKE_CURRENT_LIST_DIR}/ipc/host_messenger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipc/client_messenger.h
  ${CMAKE_CURRENT_LIST_DIR}/ipc/client_messenger.cpp
)
foreach(backend x11 qt sdl linux)
  include(${CMAKE_CURRENT_LIST_DIR}/${backend}/sources.cmake OPTIONAL)
endforeach()
