# Sources of src/platform/ipc: the messengers between the windows and their wire format.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frame.h
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_listener.h
  ${CMAKE_CURRENT_LIST_DIR}/local_listener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messenger_core.h
  ${CMAKE_CURRENT_LIST_DIR}/messenger_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_messenger.h
  ${CMAKE_CURRENT_LIST_DIR}/host_messenger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_messenger.h
  ${CMAKE_CURRENT_LIST_DIR}/client_messenger.cpp
)
